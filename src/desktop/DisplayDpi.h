#pragma once
// The dots per inch that text is sized for: a point is 1/72 inch at this
// density. The environment variable QUILLO_DPI forces it (for tests, and for
// displays that report nonsense); else the display's own diagonal value when
// it is believable; else 96.

#include <optional>
#include <string>
#include <string_view>

#include "base/os/Env.h"

namespace quillo {

inline constexpr float kDefaultDotsPerInch = 96;
// Densities outside this range are taken for errors, not displays.
inline constexpr float kMinDotsPerInch = 48, kMaxDotsPerInch = 960;

// The number text (surrounding blanks allowed) stands for, when it is a
// plain decimal number within the believable range.
std::optional<float> ParseDotsPerInch(std::string_view text);

// dpi brought into the believable range; 96 for what is not a number.
float SaneDotsPerInch(float dpi);

// The density to use: forced when it parses, else reported when it is
// believable, else 96.
float ChooseDotsPerInch(const std::optional<std::string>& forced, std::optional<float> reported);

// The density for display displayIndex (SDL's numbering), QUILLO_DPI read
// from env. Needs SDL's video started to ask the display.
float DisplayDotsPerInch(int displayIndex, Env& env = Env::Default());

}  // namespace quillo
