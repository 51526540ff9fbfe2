/*
 * Builds byte-comparable keys from the first field of an index and keeps one key per record
 * number. The constructor picks an encoding from the key field's type. Encode writes a flag byte
 * (0 NULL, 1 value) and then big-endian or rank bytes, so plain byte comparison yields the
 * ascending order; Compare negates the result for descending. Fixed-length keys are packed in
 * bytes_ at recNo * fixedLength_. String keys are length-prefixed entries located through starts_.
 * Replaced string entries become waste counted in unused_, which CompactWhenWasteful squeezes out.
 */
#include "brisa/tables/IndexKeys.h"

#include <algorithm>
#include <limits>

#include "base/Exception.h"
#include "base/LittleEndian.h"
#include "brisa/tables/Collation.h"
#include "brisa/tables/FieldTypes.h"

namespace quillo {
namespace {

constexpr uint8_t kNullFlag = 0;
constexpr uint8_t kValueFlag = 1;
// Each variable-length key starts with a little-endian uint16 length.
constexpr size_t kLengthBytes = 2;
// Replaced keys are dropped once they are this many bytes and half the area.
constexpr size_t kCompactionFloor = 64 * 1024;

// Most significant byte first, so byte order matches numeric order: 0x0102 at width 2 gives 01 02.
void AppendBigEndian(std::string& key, uint64_t value, int32_t width) {
  for (int32_t shift = 8 * (width - 1); shift >= 0; shift -= 8)
    key.push_back(static_cast<char>((value >> shift) & 0xFF));
}

int64_t LoadSigned(const uint8_t* value, int32_t width) {
  switch (width) {
    case 2:
      return LoadLE<int16_t>(value);
    case 4:
      return LoadLE<int32_t>(value);
    default:
      return LoadLE<int64_t>(value);
  }
}

int Sign(int value) {
  return (value > 0) - (value < 0);
}

}  // namespace

TIndexKeys::TIndexKeys(const IndexHeaderType& index, const TTableState& table) {
  // No key fields leaves kind None, and Encode then throws.
  if (index.FieldNumbers.empty()) return;
  const int32_t field = index.FieldNumbers[0];
  wholeKey_ = index.FieldNumbers.size() == 1;
  if (field == kAutoIncFieldNo) {
    // Unsigned and always ascending, never NULL.
    kind_ = Kind::Unsigned;
    offset_ = table.geometry.AutoIncOffset();
    width_ = 4;
    // One flag byte plus the four value bytes.
    fixedLength_ = 1 + 4;
    return;
  }
  // A field number the table lacks leaves kind None.
  if (field < 0 || static_cast<size_t>(field) >= table.fieldHeaders.size()) return;
  const TFieldHeader& header = table.fieldHeaders[static_cast<size_t>(field)];
  offset_ = table.geometry.FieldOffsets[static_cast<size_t>(field)];
  // Field 10's null bit is byte NullBitmapOffset() + 1, mask 0x04.
  nullByte_ = table.geometry.NullBitmapOffset() + field / 8;
  nullMask_ = static_cast<uint8_t>(1u << (field % 8));
  descending_ = !index.IsAscending(0) || index.AllDescending;
  switch (header.FieldType) {
    case ftWord:
      kind_ = Kind::Unsigned;
      width_ = 2;
      break;
    case ftSmallint:
      kind_ = Kind::Signed;
      width_ = 2;
      break;
    case ftInteger:
    case ftTime:
      kind_ = Kind::Signed;
      width_ = 4;
      break;
    case ftLargeint:
      kind_ = Kind::Signed;
      width_ = 8;
      break;
    case ftBoolean:
      kind_ = Kind::Boolean;
      break;
    case ftDate:
      kind_ = Kind::Date;
      width_ = 4;
      break;
    case ftString: {
      // With ranks and no ties, strings order as their rank bytes do.
      const TCollation& collation = Collation();
      // Without a table collation the string key stays kind None.
      if (!collation.TableCollation()) break;
      kind_ = Kind::String;
      width_ = std::max(header.Size, 0);
      const bool ignoreCase = index.AllCaseInsensitive || index.IsCaseInsensitive(0);
      for (size_t c = 0; c < ranks_.size(); ++c)
        ranks_[c] = ignoreCase ? collation.UpperRank()[collation.Rank()[c]] : collation.Rank()[c];
      break;
    }
    default:
      break;
  }
  // Strings have no fixed length and None has 0; the others are the flag plus their value bytes.
  if (kind_ != Kind::String && kind_ != Kind::None)
    fixedLength_ = 1 + static_cast<size_t>(kind_ == Kind::Boolean ? 1 : width_);
}

void TIndexKeys::Encode(const uint8_t* record, std::string& key) const {
  key.clear();
  // A NULL key is flag 0 padded to the fixed length, so NULLs come before every value in ascending
  // order.
  if (nullByte_ >= 0 && (record[nullByte_] & nullMask_) != 0) {
    key.push_back(static_cast<char>(kNullFlag));
    if (fixedLength_ > 0) key.resize(fixedLength_, '\0');
    return;
  }
  key.push_back(static_cast<char>(kValueFlag));
  const uint8_t* value = record + offset_;
  switch (kind_) {
    case Kind::Unsigned:
      AppendBigEndian(key, width_ == 2 ? LoadLE<uint16_t>(value) : LoadLE<uint32_t>(value), width_);
      break;
    case Kind::Signed:
    case Kind::Date: {
      int64_t number = LoadSigned(value, width_);
      // Day numbers below 1 order as day 1.
      if (kind_ == Kind::Date) number = std::max<int64_t>(number, 1);
      // Flipping the sign bit orders two's complement numbers as unsigned.
      const uint64_t flipped = static_cast<uint64_t>(number) ^ (uint64_t{1} << (8 * width_ - 1));
      AppendBigEndian(key, flipped, width_);
      break;
    }
    case Kind::Boolean:
      key.push_back(static_cast<char>(value[0] != 0 ? 1 : 0));
      break;
    case Kind::String:
      // Stops at the field width or at the first zero byte, so a shorter string orders before any
      // longer string it starts.
      for (int32_t i = 0; i < width_ && value[i] != 0; ++i)
        key.push_back(static_cast<char>(ranks_[value[i]]));
      break;
    case Kind::None:
      throw Exception("TIndexKeys.Encode - the index has no keys.");
  }
}

int TIndexKeys::Compare(std::string_view a, std::string_view b, bool partial) const {
  // Cutting b to a's length makes a key match any key it starts: "\x01AB" against "\x01ABC" gives
  // 0.
  if (partial && b.size() > a.size()) b = b.substr(0, a.size());
  const int result = Sign(a.compare(b));
  return descending_ ? -result : result;
}

void TIndexKeys::Reset() {
  starts_.clear();
  bytes_.clear();
  unused_ = 0;
  // The key list counts as loaded even while it is empty.
  loaded_ = true;
}

void TIndexKeys::Forget() {
  Reset();
  // Releases the capacity as well and marks the keys as not loaded.
  starts_.shrink_to_fit();
  bytes_.shrink_to_fit();
  loaded_ = false;
}

std::string_view TIndexKeys::Key(int32_t recNo) const {
  const auto at = static_cast<size_t>(recNo);
  if (fixedLength_ > 0)
    return {reinterpret_cast<const char*>(bytes_.data() + at * fixedLength_), fixedLength_};
  const uint8_t* start = bytes_.data() + starts_[at];
  return {reinterpret_cast<const char*>(start + kLengthBytes), LoadLE<uint16_t>(start)};
}

uint32_t TIndexKeys::Store(std::string_view key) {
  const size_t start = bytes_.size();
  // starts_ holds uint32 offsets, so the whole area must stay under 4 GB.
  if (start + kLengthBytes + key.size() > std::numeric_limits<uint32_t>::max())
    throw Exception("TIndexKeys - the keys of the index exceed 4 GB.");
  bytes_.resize(start + kLengthBytes + key.size());
  StoreLE<uint16_t>(bytes_.data() + start, static_cast<uint16_t>(key.size()));
  std::copy(key.begin(), key.end(), bytes_.begin() + static_cast<std::ptrdiff_t>(start + kLengthBytes));
  return static_cast<uint32_t>(start);
}

void TIndexKeys::Append(const uint8_t* record) {
  std::string key;
  Encode(record, key);
  if (fixedLength_ > 0)
    bytes_.insert(bytes_.end(), key.begin(), key.end());
  else
    starts_.push_back(Store(key));
}

void TIndexKeys::Set(int32_t recNo, const uint8_t* record) {
  std::string key;
  Encode(record, key);
  const std::string_view old = Key(recNo);
  // Equal lengths are overwritten in place. Each fixed-length kind encodes to one length, so fixed
  // keys always end here.
  if (old.size() == key.size()) {
    const auto at = static_cast<size_t>(old.data() - reinterpret_cast<const char*>(bytes_.data()));
    std::copy(key.begin(), key.end(), bytes_.begin() + static_cast<std::ptrdiff_t>(at));
    return;
  }
  // The old entry's size is counted before Store, which may reallocate bytes_ and leave old
  // dangling.
  unused_ += kLengthBytes + old.size();
  starts_[static_cast<size_t>(recNo)] = Store(key);
  CompactWhenWasteful();
}

void TIndexKeys::RemoveByMovingLast(int32_t recNo) {
  if (fixedLength_ > 0) {
    // The last key is copied over recNo's slot and the tail dropped, so the last record's key now
    // sits at recNo.
    const auto last = bytes_.end() - static_cast<std::ptrdiff_t>(fixedLength_);
    std::copy(last, bytes_.end(), bytes_.begin() + static_cast<std::ptrdiff_t>(static_cast<size_t>(recNo) * fixedLength_));
    bytes_.erase(last, bytes_.end());
    return;
  }
  unused_ += kLengthBytes + Key(recNo).size();
  starts_[static_cast<size_t>(recNo)] = starts_.back();
  starts_.pop_back();
  CompactWhenWasteful();
}

void TIndexKeys::CompactWhenWasteful() {
  // Needs both 64 KB of waste and half of the area: 80 KB of waste in a 200 KB area is left alone.
  if (unused_ < kCompactionFloor || unused_ < bytes_.size() / 2) return;
  std::vector<uint8_t> kept;
  kept.reserve(bytes_.size() - unused_);
  // Copies only the entries starts_ refers to, in starts_ order, and repoints each start to its
  // new place.
  for (uint32_t& start : starts_) {
    const size_t length = kLengthBytes + LoadLE<uint16_t>(bytes_.data() + start);
    const auto from = bytes_.begin() + start;
    start = static_cast<uint32_t>(kept.size());
    kept.insert(kept.end(), from, from + static_cast<std::ptrdiff_t>(length));
  }
  bytes_.swap(kept);
  unused_ = 0;
}

}  // namespace quillo
