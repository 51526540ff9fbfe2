#pragma once
// The 280-byte header at the start of every part file of a container (in the
// first part file: at the base offset, after any host bytes).
//
//   offset size field
//   0      8    Magic         "KOMVHFSS"
//   8      8    PartSize      64-bit signed: the largest length of one part file
//   16     261  NextPartName  file name (no directory) of the next part, NUL-terminated,
//                             rest zero; empty in the last part
//   277    3    reserved      written as zero, ignored on reading

#include <cstdint>
#include <string>
#include <string_view>

namespace quillo {

inline constexpr int64_t kPartHeaderSize = 280;
inline constexpr std::string_view kPartMagic = "KOMVHFSS";
// The container header that follows the first part header begins with these bytes.
inline constexpr std::string_view kContainerMagic = "KOSFSSGN";
// The smallest part size: a part carries at least 100 stream bytes after its header.
inline constexpr int64_t kMinPartSize = kPartHeaderSize + 100;
// The longest next-part name: the name field less its terminating NUL.
inline constexpr size_t kMaxPartNameLength = 260;

struct TPartHeader {
  int64_t PartSize = 0;
  std::string NextPartName;

  // Writes the 280 stored bytes. NextPartName must not be longer than kMaxPartNameLength.
  void Encode(char* out) const;
  // Reads 280 stored bytes. Returns an empty text when they form a usable header,
  // else what is wrong with them (no magic, a part size below the minimum, a next
  // part name that is unterminated or is not a plain file name).
  std::string Decode(const char* in);
};

// True when bytes begin with the part header's magic.
bool HasPartMagic(std::string_view bytes);

}  // namespace quillo
