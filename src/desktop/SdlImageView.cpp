/*
 * Draws a picture fitted onto a background colour through an SDL renderer, keeping three textures:
 * the picture, a composed frame the size of the renderer's output, and the frame captured as a
 * transition's start. The frame is composed again only when frameStale_ is set or the output size
 * changed. PrepareTransition turns the current frame into start_, RunTransition records the effect
 * and its start time from the given clock, and each Paint works out the progress from that clock,
 * passing start and current frame to DrawTransition until the time runs out.
 */
#include "desktop/SdlImageView.h"

#include <utility>

#include "base/Exception.h"
#include "base/SystemColors.h"
#include "desktop/Transitions.h"

namespace quillo {

namespace {

void Destroy(SDL_Texture*& texture) {
  if (texture) SDL_DestroyTexture(std::exchange(texture, nullptr));
}

}  // namespace

TSdlImageView::TSdlImageView(SDL_Renderer* renderer, Clock clock)
    : renderer_(renderer), clock_(std::move(clock)) {}

TSdlImageView::~TSdlImageView() {
  Destroy(picture_);
  Destroy(frame_);
  Destroy(start_);
}

void TSdlImageView::Size(int& width, int& height) const {
  // Measures the window's output, not the texture being drawn into, and puts the previous target
  // back.
  SDL_Texture* target = SDL_GetRenderTarget(renderer_);
  SDL_SetRenderTarget(renderer_, nullptr);
  SDL_GetRendererOutputSize(renderer_, &width, &height);
  SDL_SetRenderTarget(renderer_, target);
}

void TSdlImageView::SetBackgroundColor(TColor color) {
  if (color == background_) return;
  background_ = color;
  frameStale_ = true;
}

void TSdlImageView::ShowPicture(const DecodedPicture& picture) {
  SDL_Texture* texture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                                           SDL_TEXTUREACCESS_STATIC, picture.width, picture.height);
  if (!texture) throw Exception(std::string("Cannot show the picture: ") + SDL_GetError());
  // Four bytes per ARGB8888 pixel: a row 1024 pixels wide is 4096 bytes.
  SDL_UpdateTexture(texture, nullptr, picture.pixels.data(), picture.width * 4);
  SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
  // The old picture goes only after the new texture exists, so a failure above keeps the previous
  // picture.
  Destroy(picture_);
  picture_ = texture;
  pictureWidth_ = picture.width;
  pictureHeight_ = picture.height;
  frameStale_ = true;
}

SDL_Texture* TSdlImageView::NewFrameTexture() const {
  int width = 0, height = 0;
  Size(width, height);
  SDL_Texture* t = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                                     width, height);
  if (!t) throw Exception(std::string("Cannot draw the view: ") + SDL_GetError());
  return t;
}

SDL_Texture* TSdlImageView::ComposedFrame() {
  int width = 0, height = 0;
  Size(width, height);
  int frameWidth = 0, frameHeight = 0;
  // A frame whose size cannot be queried is kept as it is.
  if (frame_ && SDL_QueryTexture(frame_, nullptr, nullptr, &frameWidth, &frameHeight) == 0 &&
      (frameWidth != width || frameHeight != height))
    Destroy(frame_);  // the view changed size
  if (!frame_) {
    frame_ = NewFrameTexture();
    frameStale_ = true;
  }
  if (frameStale_) {
    SDL_Texture* target = SDL_GetRenderTarget(renderer_);
    SDL_SetRenderTarget(renderer_, frame_);
    const RgbColor bg = ResolveColor(background_);
    SDL_SetRenderDrawColor(renderer_, bg.r, bg.g, bg.b, 255);
    SDL_RenderClear(renderer_);
    if (picture_) {
      const FitRect fit = FitInto(pictureWidth_, pictureHeight_, width, height);
      const SDL_Rect place{fit.x, fit.y, fit.width, fit.height};
      SDL_RenderCopy(renderer_, picture_, nullptr, &place);
    }
    // The previous target is restored so a caller drawing into a texture is not redirected.
    SDL_SetRenderTarget(renderer_, target);
    frameStale_ = false;
  }
  return frame_;
}

void TSdlImageView::PrepareTransition() {
  // Cleared first so a Paint never uses a start_ that is being replaced.
  effect_ = 0;  // a transition still running ends here
  ComposedFrame();
  // The captured frame keeps what is shown now; the next composition draws into a new texture.
  Destroy(start_);
  // frame_ becomes null, so the next ComposedFrame makes a new texture and the captured one is not
  // drawn over.
  start_ = std::exchange(frame_, nullptr);
}

void TSdlImageView::RunTransition(uint8_t effect, int milliseconds) {
  // Without a captured start, or with effect 0 or no duration, nothing is recorded and Paint shows
  // the new frame directly.
  if (!start_ || effect == 0 || milliseconds <= 0) return;
  effect_ = effect;
  duration_ = milliseconds;
  startedAt_ = clock_();
}

void TSdlImageView::Paint() {
  SDL_Texture* frame = ComposedFrame();
  int width = 0, height = 0;
  Size(width, height);
  if (effect_ != 0) {
    // Fraction of the duration passed: 300 ms into a 1200 ms transition gives 0.25.
    const double t = double(clock_() - startedAt_) / duration_;
    if (t >= 1) {
      effect_ = 0;
      // The start frame is freed at the end, so a further RunTransition needs a new
      // PrepareTransition.
      Destroy(start_);
    } else {
      DrawTransition(renderer_, effect_, t, start_, frame, width, height);
      return;
    }
  }
  SDL_RenderCopy(renderer_, frame, nullptr, nullptr);
}

}  // namespace quillo
