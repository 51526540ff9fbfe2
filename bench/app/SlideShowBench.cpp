// The slide show's picture work at 1920 x 1080 on SDL's software renderer:
// decoding and fitting a picture (12 megapixels, and 1920 x 1080), and one
// frame of each transition effect.

#include <benchmark/benchmark.h>

#include "desktop/ImageView.h"
#include "desktop/SdlImageView.h"
#include "desktop/Transitions.h"
#include "show/DemoShow.h"

namespace quillo {
namespace {

constexpr int kWidth = 1920, kHeight = 1080;

// A software renderer drawing into a 1920 x 1080 surface.
struct Screen {
  Screen()
      : surface(SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_ARGB8888)),
        renderer(SDL_CreateSoftwareRenderer(surface)) {}
  ~Screen() {
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(surface);
  }
  SDL_Surface* surface;
  SDL_Renderer* renderer;
};

void DecodeAndFit(benchmark::State& state, int width, int height) {
  Screen screen;
  TSdlImageView view(screen.renderer, [] { return uint64_t{0}; });
  const std::string jpeg = MakeDemoPicture(width, height, 1);
  for (auto _ : state) {
    view.ShowPicture(DecodeJpeg(jpeg, kWidth, kHeight));
    view.Paint();  // composes the fitted picture on the background
  }
  state.counters["jpeg_kB"] = double(jpeg.size()) / 1024;
}
BENCHMARK_CAPTURE(DecodeAndFit, 12MP_4000x3000, 4000, 3000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(DecodeAndFit, 1920x1080, 1920, 1080)->Unit(benchmark::kMillisecond);

void TransitionFrame(benchmark::State& state) {
  Screen screen;
  auto frame = [&](int variant) {
    const std::string jpeg = MakeDemoPicture(kWidth, kHeight, variant);
    TSdlImageView view(screen.renderer, [] { return uint64_t{0}; });
    view.ShowPicture(DecodeJpeg(jpeg, kWidth, kHeight));
    SDL_Texture* t = SDL_CreateTexture(screen.renderer, SDL_PIXELFORMAT_ARGB8888,
                                       SDL_TEXTUREACCESS_TARGET, kWidth, kHeight);
    SDL_SetRenderTarget(screen.renderer, t);
    view.Paint();
    SDL_SetRenderTarget(screen.renderer, nullptr);
    return t;
  };
  SDL_Texture* from = frame(0);
  SDL_Texture* to = frame(2);
  const int effect = static_cast<int>(state.range(0));
  double t = 0;
  for (auto _ : state) {
    DrawTransition(screen.renderer, effect, t, from, to, kWidth, kHeight);
    SDL_RenderPresent(screen.renderer);
    t = t >= 0.95 ? 0.05 : t + 0.05;  // walk through the effect
  }
  SDL_DestroyTexture(from);
  SDL_DestroyTexture(to);
}
BENCHMARK(TransitionFrame)->DenseRange(1, kTransitionCount)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quillo
