#pragma once
// Colour values as the options store them: $00BBGGRR for an RGB colour and
// $FF0000nn for system colour nn, resolved here to the desktop's standard
// scheme (the caption-text colour is black, the window colour white, ...).

#include <cstdint>

#include "base/CaptionLabel.h"

namespace quillo {

struct RgbColor {
  uint8_t r = 0, g = 0, b = 0;
  bool operator==(const RgbColor&) const = default;
};

// An unknown system colour number resolves to black.
RgbColor ResolveColor(TColor color);

}  // namespace quillo
