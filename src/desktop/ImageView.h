#pragma once
// The image view as the slide-show window uses it: one picture fitted to the
// view on a background colour, and numbered transition effects from what the
// view showed before to what it shows now. Used on the user-interface thread.

#include <cstdint>

#include "base/CaptionLabel.h"
#include "codecs/JpegDecoder.h"

namespace quillo {

inline constexpr int kTransitionCount = 29;  // effects 1 .. 29; 0 is "no effect"
inline constexpr uint8_t kCrossFade = 1;     // the effect that fades one picture into the next

class IImageView {
 public:
  virtual ~IImageView() = default;
  virtual void SetFocus() = 0;  // keyboard input goes to the view
  virtual void SetBackgroundColor(TColor color) = 0;
  // Shows a decoded picture (DecodeJpeg) fitted and centred.
  virtual void ShowPicture(const DecodedPicture& picture) = 0;
  // Captures what the view shows now as the start of the next transition.
  virtual void PrepareTransition() = 0;
  // Plays effect (1 .. 29) from the captured start to what the view shows now.
  virtual void RunTransition(uint8_t effect, int milliseconds) = 0;
};

}  // namespace quillo
