/*
 * Checks every transition effect by drawing it between two gradient pictures with a software
 * renderer and comparing whole frames as byte strings. Frame clears to black, calls DrawTransition
 * for one effect at progress t, and copies each row's kW * 4 bytes. Effect 0 serves as the
 * finished picture. Effects 1 to kTransitionCount must differ from it at 0.4, match it at 1.0 and
 * beyond, differ from each other, and change between 0.2 and 0.6.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "desktop/ImageView.h"
#include "desktop/Transitions.h"

namespace quillo {
namespace {

// Two patterned pictures and a software renderer drawing into a surface; no
// display needed. Frames are compared as bytes (printed only by their effect).
class TransitionsTest : public ::testing::Test {
 protected:
  static constexpr int kW = 96, kH = 64;
  void SetUp() override {
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, SDL_PIXELFORMAT_ARGB8888);
    renderer_ = SDL_CreateSoftwareRenderer(surface_);
    ASSERT_NE(renderer_, nullptr) << SDL_GetError();
    from_ =
        Picture([](int x, int y) { return 0xFF000000u | uint32_t(x * 2) << 16 | uint32_t(y * 3); });
    to_ = Picture(
        [](int x, int y) { return 0xFF000000u | uint32_t(y * 3) << 8 | uint32_t(255 - x * 2); });
  }
  void TearDown() override {
    SDL_DestroyTexture(from_);
    SDL_DestroyTexture(to_);
    SDL_DestroyRenderer(renderer_);
    SDL_FreeSurface(surface_);
  }
  template <class F>
  SDL_Texture* Picture(F colour) {
    std::vector<uint32_t> pixels(kW * kH);
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) pixels[size_t(y) * kW + x] = colour(x, y);
    SDL_Texture* t =
        SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, kW, kH);
    // The row pitch is kW * 4 bytes, since the pixels are packed 32-bit ARGB.
    SDL_UpdateTexture(t, nullptr, pixels.data(), kW * 4);
    return t;
  }
  std::string Frame(int effect, double t) {
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    DrawTransition(renderer_, effect, t, from_, to_, kW, kH);
    SDL_RenderPresent(renderer_);
    const auto* p = static_cast<const char*>(surface_->pixels);
    std::string rows;
    // Only kW * 4 bytes per row are kept, so any padding past the visible width never affects a
    // comparison.
    for (int y = 0; y < kH; ++y) rows.append(p + size_t(y) * surface_->pitch, kW * 4);
    return rows;
  }
  SDL_Surface* surface_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* from_ = nullptr;
  SDL_Texture* to_ = nullptr;
};

TEST_F(TransitionsTest, TwentyNineDistinctEffectsEndingOnTheNewPicture) {
  // Effect 0 draws only the new picture, so its frame is the target every effect must reach.
  const std::string target = Frame(0, 0.5);  // no effect: the new picture
  std::set<std::string> middles;
  for (int effect = 1; effect <= kTransitionCount; ++effect) {
    const std::string middle = Frame(effect, 0.4);
    EXPECT_TRUE(middle != target) << "effect " << effect << " is already over at 0.4";
    middles.insert(middle);
    EXPECT_TRUE(Frame(effect, 1.0) == target)
        << "effect " << effect << " does not end on the new picture";
    // Progress beyond 1 must give the final frame, not continue the effect.
    EXPECT_TRUE(Frame(effect, 1.7) == target) << "effect " << effect << " past its end";
  }
  // The set keeps one string per distinct middle frame. Its size equals kTransitionCount only if
  // no two effects draw the same frame at 0.4.
  EXPECT_EQ(middles.size(), size_t{kTransitionCount});
}

TEST_F(TransitionsTest, EffectsProgress) {
  // Between start and end each effect shows frames of its own: 0.2 and 0.6 differ.
  for (int effect = 1; effect <= kTransitionCount; ++effect)
    EXPECT_TRUE(Frame(effect, 0.2) != Frame(effect, 0.6)) << "effect " << effect;
}

}  // namespace
}  // namespace quillo
