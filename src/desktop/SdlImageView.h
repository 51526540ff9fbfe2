#pragma once
// TSdlImageView: the image view on an SDL renderer. It keeps the picture as a
// texture, composes it fitted and centred on the background colour into a
// frame of the full view, and plays a transition from a captured frame to
// the current one over a given time. User-interface thread only.

#include <SDL.h>

#include <cstdint>
#include <functional>

#include "desktop/ImageView.h"

namespace quillo {

class TSdlImageView : public IImageView {
 public:
  using Clock = std::function<uint64_t()>;  // milliseconds

  TSdlImageView(SDL_Renderer* renderer, Clock clock);
  ~TSdlImageView() override;
  TSdlImageView(const TSdlImageView&) = delete;
  TSdlImageView& operator=(const TSdlImageView&) = delete;

  void SetFocus() override {}  // the window has one view: it always has the keyboard
  void SetBackgroundColor(TColor color) override;
  void ShowPicture(const DecodedPicture& picture) override;
  void PrepareTransition() override;
  void RunTransition(uint8_t effect, int milliseconds) override;

  bool Animating() const { return effect_ != 0; }
  // Draws the view (the transition's current frame while one runs).
  void Paint();

 private:
  void Size(int& width, int& height) const;
  SDL_Texture* ComposedFrame();  // the picture on the background, at the view's size
  SDL_Texture* NewFrameTexture() const;

  SDL_Renderer* renderer_;
  Clock clock_;
  TColor background_ = 0;
  SDL_Texture* picture_ = nullptr;
  int pictureWidth_ = 0, pictureHeight_ = 0;
  SDL_Texture* frame_ = nullptr;  // composed; rebuilt when stale
  bool frameStale_ = true;
  SDL_Texture* start_ = nullptr;  // the frame captured for the next transition
  int effect_ = 0;
  uint64_t startedAt_ = 0;
  int duration_ = 0;
};

}  // namespace quillo
