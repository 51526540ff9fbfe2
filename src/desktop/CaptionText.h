#pragma once
// How a caption's text is laid out before it is drawn: its line breaks made
// uniform, its paragraphs broken into lines that fit a width, and the colour
// of the outline that keeps it readable on any picture.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/SystemColors.h"

namespace quillo {

// CR LF, a lone CR and a lone LF each become one LF.
std::string NormalizeLineBreaks(std::string_view text);

// The UTF-8 text as lines, at most maxLines of them: each LF ends a line, and
// a line wider than fits allows is broken after its last word that fits (the
// blanks at the break dropped), or inside a word wider than the whole line
// (between characters, at least one character per line).
std::vector<std::string> BreakLines(std::string_view text,
                                    const std::function<bool(std::string_view line)>& fits,
                                    size_t maxLines);

// Black or white, whichever contrasts more with the text colour (by relative
// luminance, as for the contrast ratio of readable text).
RgbColor OutlineColorFor(RgbColor text);

}  // namespace quillo
