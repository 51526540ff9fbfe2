#pragma once
// Values as text, the same in every locale: integers in decimal, floats in
// the shortest form that reads back to the same double ("0.1", "1e+300"),
// Booleans as "True" and "False". The readers take the whole text or raise
// EConvertError.

#include <cstdint>
#include <string>
#include <string_view>

namespace quillo {

std::string FloatToText(double value);
std::string BooleanToText(bool value);

int64_t TextToInteger(std::string_view text);
double TextToFloat(std::string_view text);
// "True"/"False" in any letter case, also "1"/"0".
bool TextToBoolean(std::string_view text);

}  // namespace quillo
