#pragma once
// The leading key field of every record of a table, for one index, kept in
// memory by record number as bytes that order as the field does: inserts,
// index searches and index building compare these instead of reading
// records. A key is a flag byte (0 NULL, 1 a value) and then the value:
// integers big-endian with the sign bit flipped (zeros for NULL), strings
// as the collation's rank bytes (the upper-case ranks for a field without
// case).
// Keys are always ascending; the index's direction applies when they are
// compared. Fields whose order these bytes would not give exactly (floats,
// wide strings, strings without a collation table, BCD) have no keys.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "brisa/tables/IndexHeader.h"
#include "brisa/tables/TableState.h"

namespace quillo {

class TIndexKeys {
 public:
  TIndexKeys() = default;
  TIndexKeys(const IndexHeaderType& index, const TTableState& table);

  // Whether the index's leading field has keys at all.
  bool Served() const { return kind_ != Kind::None; }
  // Whether the keys of the table's records are held.
  bool Loaded() const { return loaded_; }
  // The leading field is the whole index key: equal keys are equal entries.
  bool WholeKey() const { return wholeKey_; }
  // The index sorts its leading field descending.
  bool Descending() const { return descending_; }

  // The key of a record image (or of a value laid out as a record).
  void Encode(const uint8_t* record, std::string& key) const;
  // Negative, zero or positive as key a sorts before, with or after b in
  // the index's order; partial: b counts only as far as a reaches.
  int Compare(std::string_view a, std::string_view b, bool partial = false) const;

  // Holds no keys yet but is Loaded: the table's records are then appended
  // in order.
  void Reset();
  // Drops the keys (Loaded becomes false).
  void Forget();

  // The key of record recNo (Loaded only).
  std::string_view Key(int32_t recNo) const;
  // The key of a record added after the last.
  void Append(const uint8_t* record);
  void Set(int32_t recNo, const uint8_t* record);
  // The last record's key moves to recNo and the last is dropped, as the
  // table fills a deleted record's slot with its last record.
  void RemoveByMovingLast(int32_t recNo);

 private:
  enum class Kind : uint8_t { None, Unsigned, Signed, Boolean, Date, String };

  // Stores key at the end of the byte area and returns where it starts.
  uint32_t Store(std::string_view key);
  // Rewrites the byte area without the keys no record uses any more.
  void CompactWhenWasteful();

  Kind kind_ = Kind::None;
  int32_t offset_ = 0;  // of the field in a record
  int32_t width_ = 0;   // bytes of a number, characters of a string
  int32_t nullByte_ = -1;  // of the field's NULL bit; -1: never NULL
  uint8_t nullMask_ = 0;
  bool wholeKey_ = false;
  bool descending_ = false;
  std::array<uint8_t, 256> ranks_{};

  // Number keys all have one length and lie at recNo * fixedLength_;
  // string keys lie anywhere in bytes_, each after its 2-byte length.
  size_t fixedLength_ = 0;
  bool loaded_ = false;
  std::vector<uint32_t> starts_;  // by record number: where its string key is
  std::vector<uint8_t> bytes_;
  size_t unused_ = 0;  // bytes of replaced string keys
};

}  // namespace quillo
