#pragma once
// The definition of one index of a table, as kept in memory and in the
// index file (".idx"). All integers little-endian.
//
// Index file:
//   offset size field
//   0      4    ChangeCount      the table's ChangeCount when written; the record
//                                lists are used only while it still matches
//   4      4    DefinitionCount  definitions that follow; temporary indexes are not stored
//   8      8    Version          the table's version, double; not used on reading
//   16     -    the definitions, one after another
// then, when the table has records, one list per definition in the same
// order: the table header's RecordCount int32 record numbers in key order.
// A file whose definitions do not read gets the default indexes anew; stale
// or damaged lists are rebuilt.
//
// Definition (IndexHeaderType). N is 21 up to version 4.499 and 256 above;
// B = (FieldCount + 7) / 8; K = N + 4 + 4 * FieldCount:
//   offset     size            field
//   0          N               Name                length byte, at most N - 1 characters, zeros
//   N          4               FieldCount          key fields
//   N + 4      4 * FieldCount  FieldNumbers        field number of each key field in key
//                                                  order, -1 the autoinc column
//   K          B               Ascending           bit k % 8 of byte k / 8: key field k ascending
//   K + B      B               CaseInsensitive     the same bits: key field k ignores case
//   K + 2B     1               AllCaseInsensitive  nonzero: every key field ignores case
//   K + 2B + 1 1               AllDescending       nonzero: every key field descending
//   K + 2B + 2 1               Options             TIndexOption bits; only in versions
//                                                  2.2 and above (over 2.199)

#include <cstdint>
#include <string>
#include <vector>

namespace quillo {

// Index option bits.
enum TIndexOption : uint8_t {
  ixPrimary = 1,
  ixUnique = 2,
  ixDescending = 4,
  ixCaseInsensitive = 8,
  ixExpression = 16,
  ixNonMaintained = 32,
};

// The key field number that stands for the autoinc column.
inline constexpr int32_t kAutoIncFieldNo = -1;
inline constexpr size_t kIndexFileHeaderSize = 16;

struct IndexHeaderType {
  std::string Name;
  std::vector<int32_t> FieldNumbers;  // FieldCount entries, in key order
  std::vector<uint8_t> Ascending;     // bit k: key field k ascending
  std::vector<uint8_t> CaseInsensitive;
  uint8_t AllCaseInsensitive = 0;
  uint8_t AllDescending = 0;
  uint8_t Options = 0;

  // A definition of fieldCount key fields: all ascending, none without case.
  static IndexHeaderType Make(std::string name, size_t fieldCount);

  int32_t FieldCount() const { return static_cast<int32_t>(FieldNumbers.size()); }
  bool IsAscending(size_t k) const { return (Ascending[k / 8] >> (k % 8)) & 1; }
  bool IsCaseInsensitive(size_t k) const { return (CaseInsensitive[k / 8] >> (k % 8)) & 1; }
  void SetAscending(size_t k, bool on) { SetBit(Ascending, k, on); }
  void SetCaseInsensitive(size_t k, bool on) { SetBit(CaseInsensitive, k, on); }
  // Temporary indexes ("$" names) are never stored.
  bool Temporary() const { return !Name.empty() && Name[0] == '$'; }

 private:
  static void SetBit(std::vector<uint8_t>& bits, size_t k, bool on) {
    const auto mask = static_cast<uint8_t>(1u << (k % 8));
    bits[k / 8] = static_cast<uint8_t>(on ? bits[k / 8] | mask : bits[k / 8] & ~mask);
  }
};

// Appends a stored definition in the layout of the table's version.
void EncodeIndexHeader(const IndexHeaderType& header, double tableVersion, std::string& out);

// Reads one stored definition at offset; false (offset unspecified) when the
// bytes are too few or the definition is implausible: an empty name, a
// key field count outside 1 to 10 * (tableFieldCount + 1)^2, or a key field
// that the table does not have.
bool DecodeIndexHeader(const std::string& bytes, size_t& offset, double tableVersion,
                       int32_t tableFieldCount, IndexHeaderType& header);

}  // namespace quillo
