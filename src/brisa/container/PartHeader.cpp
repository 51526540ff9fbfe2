/*
 * Packs a part header's size and next-part name into the fixed 280-byte layout and unpacks it
 * again. Problems with stored bytes come back as a text rather than an exception.
 */
#include "brisa/container/PartHeader.h"

#include <algorithm>
#include <cstring>

#include "base/LittleEndian.h"

namespace quillo {

namespace {

constexpr size_t kPartSizeOffset = 8;
constexpr size_t kNameOffset = 16;
constexpr size_t kNameFieldSize = kMaxPartNameLength + 1;

// A next-part name is a file in the directory of the first part: anything that
// could lead elsewhere is damage, never a path to follow.
bool IsPlainFileName(std::string_view name) {
  return name != "." && name != ".." && name.find_first_of("/\\") == std::string_view::npos;
}

}  // namespace

void TPartHeader::Encode(char* out) const {
  // Zeroing first keeps the reserved bytes and the unused tail of the name field zero. Because at
  // most 260 name bytes are copied, the last byte of the 261-byte field is always the terminating
  // NUL.
  std::memset(out, 0, kPartHeaderSize);
  std::memcpy(out, kPartMagic.data(), kPartMagic.size());
  StoreLE<int64_t>(out + kPartSizeOffset, PartSize);
  std::memcpy(out + kNameOffset, NextPartName.data(),
              std::min(NextPartName.size(), kMaxPartNameLength));
}

std::string TPartHeader::Decode(const char* in) {
  // Both fields are filled before any check, so a caller still sees the stored values when an
  // error text comes back.
  PartSize = LoadLE<int64_t>(in + kPartSizeOffset);
  const std::string_view field(in + kNameOffset, kNameFieldSize);
  const size_t end = field.find('\0');
  NextPartName.assign(field.substr(0, end));
  if (!HasPartMagic({in, kPartHeaderSize})) return "no part header magic";
  if (PartSize < kMinPartSize)
    return "part size " + std::to_string(PartSize) + " is below " + std::to_string(kMinPartSize);
  if (end == std::string_view::npos) return "next part name is not terminated";
  if (!NextPartName.empty() && !IsPlainFileName(NextPartName))
    return "next part name \"" + NextPartName + "\" is not a plain file name";
  return {};
}

bool HasPartMagic(std::string_view bytes) {
  return bytes.starts_with(kPartMagic);
}

}  // namespace quillo
