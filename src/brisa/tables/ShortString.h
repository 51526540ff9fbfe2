#pragma once
// Length-prefixed byte strings in fixed-size stored fields: a length byte,
// the characters, zeros up to the field's end.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

namespace quillo {

// The string in a field of fieldSize bytes; a length byte that runs past the
// field is cut to the field.
inline std::string LoadShortString(const uint8_t* field, size_t fieldSize) {
  if (fieldSize == 0) return {};
  const size_t length = std::min<size_t>(field[0], fieldSize - 1);
  return std::string(reinterpret_cast<const char*>(field + 1), length);
}

// Stores text cut to what the field holds (at most 255 characters) and
// zero-fills the rest.
inline void StoreShortString(uint8_t* field, size_t fieldSize, const std::string& text) {
  if (fieldSize == 0) return;
  std::memset(field, 0, fieldSize);
  const size_t length = std::min({text.size(), fieldSize - 1, size_t{255}});
  field[0] = static_cast<uint8_t>(length);
  std::memcpy(field + 1, text.data(), length);
}

}  // namespace quillo
