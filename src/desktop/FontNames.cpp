#include "desktop/FontNames.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>

#include "base/Utf16.h"

namespace quillo {

namespace {

// The parts read. Numbers are big-endian; offsets count from the file's start
// unless said otherwise.
//
// Collection header (.ttc, .otc):
//    0  tag "ttcf"
//    4  uint16 major version (1 or 2), uint16 minor version
//    8  uint32 face count
//   12  uint32 offset of each face's font header
// Font header (of one face; at 0 in a single font file):
//    0  uint32 outlines: 0x00010000 or "true" (TrueType), "OTTO" (CFF)
//    4  uint16 table count
//    6  3 x uint16 search hints (unused)
//   12  table records of 16 bytes: tag, uint32 checksum, uint32 offset, uint32 length
// 'name' table (offsets from its start):
//    0  uint16 format (0 or 1; 1 adds language tags after the records, unused here)
//    2  uint16 record count
//    4  uint16 offset of the strings
//    6  records of 12 bytes: uint16 platform, encoding, language, name id,
//       length and offset (from the strings) of the name's bytes
constexpr int64_t kCollectionHeaderSize = 12;  // tag + 2 x uint16 version + uint32 face count
constexpr int64_t kFontHeaderSize = 12;
constexpr int64_t kTableRecordSize = 16;
constexpr size_t kNameHeaderSize = 6;
constexpr size_t kNameRecordSize = 12;
// The farthest byte a name record can reach: three 16-bit numbers add up.
constexpr int64_t kNameTableReach = 3 * int64_t{0xFFFF};
// Font renderers address a face of a collection with 16 bits.
constexpr uint32_t kMaxFaces = 0xFFFF;
// What reading one file may take beyond its own size, so that a damaged
// collection whose many faces point at one large table ends soon.
constexpr int64_t kReadAllowance = int64_t{16} << 20;

// The names kept, by name id.
constexpr std::pair<uint16_t, std::string FontFace::*> kNames[] = {
    {1, &FontFace::family},
    {2, &FontFace::style},
    {16, &FontFace::typographicFamily},
    {17, &FontFace::typographicStyle},
};

// Where the name with that id is kept in kNames; -1 for one not kept.
int NameSlot(uint16_t id) {
  for (size_t i = 0; i < std::size(kNames); ++i)
    if (kNames[i].first == id) return static_cast<int>(i);
  return -1;
}

constexpr uint32_t Tag(const char (&text)[5]) {
  return uint32_t{static_cast<uint8_t>(text[0])} << 24 |
         uint32_t{static_cast<uint8_t>(text[1])} << 16 |
         uint32_t{static_cast<uint8_t>(text[2])} << 8 | uint32_t{static_cast<uint8_t>(text[3])};
}

// Big-endian numbers at bytes[at]; the caller has checked that they are there.
uint16_t Load16(std::string_view bytes, size_t at) {
  return static_cast<uint16_t>(static_cast<uint8_t>(bytes[at]) << 8 |
                               static_cast<uint8_t>(bytes[at + 1]));
}
uint32_t Load32(std::string_view bytes, size_t at) {
  return uint32_t{Load16(bytes, at)} << 16 | Load16(bytes, at + 2);
}

// Checked positioned reads of one font file, within a budget.
class FontBytes {
 public:
  explicit FontBytes(OsFile& file)
      : file_(file), size_(file.Size()), budget_(std::max<int64_t>(size_, 0) + kReadAllowance) {}

  // Whether the file holds count bytes at position.
  bool Holds(int64_t position, int64_t count) const {
    return size_ >= 0 && position >= 0 && count >= 0 && position <= size_ &&
           count <= size_ - position;
  }

  // The count bytes at position; nothing when they are not all in the file,
  // cannot be read or would overrun the budget.
  std::optional<std::string> Read(int64_t position, int64_t count) {
    if (!Holds(position, count) || count > budget_) return std::nullopt;
    budget_ -= count;
    std::string bytes(static_cast<size_t>(count), '\0');
    if (file_.Read(position, bytes.data(), count) != count) return std::nullopt;
    return bytes;
  }

 private:
  OsFile& file_;
  const int64_t size_;
  int64_t budget_;
};

// How well a name record serves, lower being better: Windows names in
// American English, then Windows names in any language, then those of the
// Unicode platform. Nothing for records whose text is not UTF-16BE.
std::optional<int> Preference(uint16_t platform, uint16_t encoding, uint16_t language) {
  constexpr uint16_t kUnicodePlatform = 0;
  constexpr uint16_t kWindowsPlatform = 3;
  constexpr uint16_t kEnglishUnitedStates = 0x409;
  // Windows encodings 0 (symbol), 1 (Unicode BMP) and 10 (full Unicode) hold UTF-16BE names.
  if (platform == kWindowsPlatform && (encoding == 0 || encoding == 1 || encoding == 10))
    return language == kEnglishUnitedStates ? 0 : 1;
  if (platform == kUnicodePlatform) return 2;
  return std::nullopt;
}

std::string Utf16BigEndianToUtf8(std::string_view bytes) {
  std::u16string text;
  for (size_t at = 0; at + 1 < bytes.size(); at += 2)
    text += static_cast<char16_t>(Load16(bytes, at));
  return Utf16ToUtf8(text);
}

// The names a 'name' table holds; nothing when it has no family name or its
// header or records do not fit it. A record whose text lies outside the table
// or has an odd length is passed over.
std::optional<FontFace> ReadNames(std::string_view table) {
  if (table.size() < kNameHeaderSize) return std::nullopt;
  const size_t count = Load16(table, 2);
  const size_t strings = Load16(table, 4);
  if (kNameHeaderSize + count * kNameRecordSize > table.size() || strings > table.size())
    return std::nullopt;

  struct Choice {
    int preference = 0;
    std::string_view bytes;
  };
  std::optional<Choice> chosen[std::size(kNames)];
  for (size_t i = 0; i < count; ++i) {
    const size_t at = kNameHeaderSize + i * kNameRecordSize;
    const auto preference =
        Preference(Load16(table, at), Load16(table, at + 2), Load16(table, at + 4));
    const int slot = NameSlot(Load16(table, at + 6));
    const size_t length = Load16(table, at + 8);
    const size_t offset = strings + Load16(table, at + 10);
    if (!preference || slot < 0 || length % 2 != 0 || offset > table.size() ||
        length > table.size() - offset)
      continue;
    auto& choice = chosen[slot];
    if (!choice || *preference < choice->preference)
      choice = Choice{*preference, table.substr(offset, length)};
  }

  FontFace face;
  for (size_t i = 0; i < std::size(kNames); ++i)
    if (chosen[i]) face.*kNames[i].second = Utf16BigEndianToUtf8(chosen[i]->bytes);
  if (face.family.empty()) return std::nullopt;
  return face;
}

// The names of the face whose font header is at position.
std::optional<FontFace> ReadFace(FontBytes& file, int64_t position) {
  const auto header = file.Read(position, kFontHeaderSize);
  if (!header) return std::nullopt;
  const uint32_t outlines = Load32(*header, 0);
  if (outlines != 0x00010000 && outlines != Tag("true") && outlines != Tag("OTTO"))
    return std::nullopt;
  const int64_t tableCount = Load16(*header, 4);
  const auto records = file.Read(position + kFontHeaderSize, tableCount * kTableRecordSize);
  if (!records) return std::nullopt;
  for (int64_t i = 0; i < tableCount; ++i) {
    const size_t at = static_cast<size_t>(i * kTableRecordSize);
    if (Load32(*records, at) != Tag("name")) continue;
    const int64_t offset = Load32(*records, at + 8);
    const int64_t length = Load32(*records, at + 12);
    if (!file.Holds(offset, length)) return std::nullopt;
    const auto table = file.Read(offset, std::min(length, kNameTableReach));
    return table ? ReadNames(*table) : std::nullopt;
  }
  return std::nullopt;
}

}  // namespace

std::vector<FontFace> ReadFontFaces(Env& env, const std::string& path) {
  OpenOptions options;
  options.regularOnly = true;
  OsStatus status;
  const std::unique_ptr<OsFile> opened = env.Open(path, options, &status);
  if (!opened) return {};
  FontBytes file(*opened);
  const auto start = file.Read(0, 4);
  if (!start) return {};

  std::vector<FontFace> faces;
  if (Load32(*start, 0) != Tag("ttcf")) {
    if (auto face = ReadFace(file, 0)) faces.push_back(std::move(*face));
    return faces;
  }
  const auto header = file.Read(0, kCollectionHeaderSize);
  if (!header) return {};
  const uint16_t major = Load16(*header, 4);
  const uint32_t count = Load32(*header, 8);
  if ((major != 1 && major != 2) || count > kMaxFaces) return {};
  const auto offsets = file.Read(kCollectionHeaderSize, int64_t{count} * 4);
  if (!offsets) return {};
  for (uint32_t i = 0; i < count; ++i) {
    if (auto face = ReadFace(file, Load32(*offsets, 4 * i))) {
      face->index = static_cast<int>(i);
      faces.push_back(std::move(*face));
    }
  }
  return faces;
}

}  // namespace quillo
