/*
 * Chooses the density that text is sized for: a QUILLO_DPI value wins when it parses as a plain
 * number within range, then the diagonal density SDL reports for the display when believable, else
 * the default. SaneDotsPerInch brings any other float into range.
 */
#include "desktop/DisplayDpi.h"

#include <SDL.h>

#include <algorithm>
#include <charconv>
#include <cmath>

namespace quillo {

namespace {

// Infinity and NaN fail isfinite, so a display reporting either falls through to the default.
bool Believable(double dpi) {
  return std::isfinite(dpi) && dpi >= kMinDotsPerInch && dpi <= kMaxDotsPerInch;
}

}  // namespace

std::optional<float> ParseDotsPerInch(std::string_view text) {
  constexpr std::string_view kBlanks = " \t";
  const size_t first = text.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return std::nullopt;
  text = text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
  double value = 0;
  const auto [end, error] =
      std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed);
  if (error != std::errc() || end != text.data() + text.size() || !Believable(value))
    return std::nullopt;
  return static_cast<float>(value);
}

float SaneDotsPerInch(float dpi) {
  // NaN is caught first because clamp cannot order it; infinities clamp to the nearest bound.
  return std::isnan(dpi) ? kDefaultDotsPerInch : std::clamp(dpi, kMinDotsPerInch, kMaxDotsPerInch);
}

float ChooseDotsPerInch(const std::optional<std::string>& forced, std::optional<float> reported) {
  if (forced)
    if (const std::optional<float> dpi = ParseDotsPerInch(*forced)) return *dpi;
  if (reported && Believable(*reported)) return *reported;
  return kDefaultDotsPerInch;
}

float DisplayDotsPerInch(int displayIndex, Env& env) {
  std::optional<float> reported;
  float diagonal = 0;
  if (SDL_GetDisplayDPI(displayIndex, &diagonal, nullptr, nullptr) == 0) reported = diagonal;
  return ChooseDotsPerInch(env.Variable("QUILLO_DPI"), reported);
}

}  // namespace quillo
