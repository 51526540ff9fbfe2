#pragma once
// The image view as the slide-show window uses it: one picture fitted to the
// view on a background colour, and numbered transition effects from what the
// view showed before to what it shows now. Used on the user-interface thread.

#include <cstdint>

#include "platform/classes/Stream.h"
#include "settings/CaptionLabel.h"

namespace quillo {

inline constexpr int kTransitionCount = 29;  // effects 1 .. 29; 0 is "no effect"

class IImageView {
 public:
  virtual ~IImageView() = default;
  virtual void SetFocus() = 0;  // keyboard input goes to the view
  virtual void SetBackgroundColor(TColor color) = 0;
  // Reads a JPEG picture from stream (its start-of-image within the first 100
  // bytes) and shows it fitted and centred. Raises on a picture it cannot read.
  virtual void LoadJpeg(TStream& stream) = 0;
  // Starts reading the picture in stream (from its position) in the
  // background, so that a LoadJpeg of the same picture later finds it ready.
  // Problems are not reported here: that LoadJpeg reports them.
  virtual void Prefetch(TStream& stream) = 0;
  // Captures what the view shows now as the start of the next transition.
  virtual void PrepareTransition() = 0;
  // Plays effect (1 .. 29) from the captured start to what the view shows now.
  virtual void RunTransition(uint8_t effect, int milliseconds) = 0;
};

}  // namespace quillo
