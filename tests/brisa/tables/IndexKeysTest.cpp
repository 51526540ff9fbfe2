/*
 * Checks that TIndexKeys, which turns the index fields of a record image into a byte string,
 * orders those strings exactly as CompareRecordKeys orders the records themselves. It also checks
 * that a per-record key store follows record changes. The fixture builds one table with eight
 * field types and 120 records of edge values, with random NULL bits. Every pair of records is
 * compared both ways for each direction and case setting, and a model vector checks the keys after
 * random sets and removals.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "base/LittleEndian.h"
#include "brisa/tables/Collation.h"
#include "brisa/tables/FieldTypes.h"
#include "brisa/tables/IndexKeys.h"
#include "brisa/tables/KeyOrder.h"

namespace quillo {
namespace {

// Reduces a comparison to -1, 0 or 1, so Compare can be checked against CompareRecordKeys, whose
// magnitude is not fixed; 5 gives 1 - 0 = 1 and -3 gives 0 - 1 = -1.
int Sign(int value) {
  return (value > 0) - (value < 0);
}

// A table with one field of every type that an index can have, and records
// of values that sit at the edges of each type's order.
class IndexKeysTest : public ::testing::Test {
 protected:
  // The enumerators double as field numbers into fieldHeaders and as bit numbers in the null
  // bitmap, so their order must match the header list in SetUp.
  enum Field { kSmall, kInt, kWord, kFlag, kDay, kBig, kName, kAmount };

  void SetUp() override {
    // Collation is set before any string key is encoded, so keys and record comparison use the
    // same one.
    InitCollation("C.UTF-8");
    table_.fieldHeaders = {
        {"Small", ftSmallint, 2, 0}, {"Int", ftInteger, 4, 0}, {"Word", ftWord, 2, 0},
        {"Flag", ftBoolean, 2, 0},   {"Day", ftDate, 8, 0},    {"Big", ftLargeint, 8, 0},
        {"Name", ftString, 6, 0},    {"Amount", ftFloat, 8, 0},
    };
    // The geometry gives every field offset, the autoinc offset and the null bitmap offset used to
    // fill the images below.
    table_.geometry = ComputeRecordGeometry(table_.fieldHeaders, 4.5);
    std::mt19937 random(7);
    // Each record takes one value from each pool; the fixed seed makes the 120 records the same on
    // every run.
    const auto pick = [&](const auto& pool) { return pool[random() % pool.size()]; };
    const std::vector<int64_t> smalls = {-32768, -1, 0, 1, 255, 256, 32767};
    const std::vector<int64_t> ints = {INT32_MIN, -65536, -1, 0, 1, 65536, INT32_MAX};
    const std::vector<int64_t> words = {0, 1, 255, 256, 65535};
    const std::vector<int64_t> days = {-3, 0, 1, 2, 730000};
    const std::vector<int64_t> bigs = {INT64_MIN, -1, 0, 1, int64_t{1} << 40, INT64_MAX};
    // Values on both sides of 0x80000000 make signed and unsigned order disagree, so the autoinc
    // key must follow the record comparison here.
    const std::vector<uint32_t> autoIncs = {0, 1, 0x7FFFFFFF, 0x80000000u, 0xFFFFFFFFu};
    const std::vector<std::string> names = {"", "a", "A", "ab", "aB", "Ab", "b", "B", "abcde", "zz"};
    for (int i = 0; i < 120; ++i) {
      // Images start zeroed, so names shorter than the 6-byte field end in zero bytes and no field
      // starts NULL.
      std::vector<uint8_t> record(static_cast<size_t>(table_.RecordSize()), 0);
      const auto at = [&](Field f) { return record.data() + table_.geometry.FieldOffsets[f]; };
      StoreLE<int16_t>(at(kSmall), static_cast<int16_t>(pick(smalls)));
      StoreLE<int32_t>(at(kInt), static_cast<int32_t>(pick(ints)));
      StoreLE<uint16_t>(at(kWord), static_cast<uint16_t>(pick(words)));
      // Values 1 and 2 are two different true bytes, so the key tests cover both kinds of true.
      at(kFlag)[0] = static_cast<uint8_t>(random() % 3);  // any non-zero byte is true
      StoreLE<int32_t>(at(kDay), static_cast<int32_t>(pick(days)));
      StoreLE<int64_t>(at(kBig), pick(bigs));
      const std::string name = pick(names);
      std::memcpy(at(kName), name.data(), name.size());
      // Every Amount is the same; float indexes are not served by keys, so this value never
      // reaches an encoded key.
      StoreLE<double>(at(kAmount), 1.5);
      StoreLE<uint32_t>(record.data() + table_.geometry.AutoIncOffset(), pick(autoIncs));
      uint8_t* nulls = record.data() + table_.geometry.NullBitmapOffset();
      // Each field is NULL with chance 1 in 6; with eight fields every bit lands in byte 0.
      for (int f = kSmall; f <= kAmount; ++f)
        if (random() % 6 == 0) nulls[f / 8] = static_cast<uint8_t>(nulls[f / 8] | (1u << (f % 8)));
      records_.push_back(std::move(record));
    }
  }

  // Builds a one-field index header named "x" with the given direction and case flag, as used by
  // every test here.
  static IndexHeaderType OneFieldIndex(int32_t field, bool ascending, bool caseless) {
    IndexHeaderType index = IndexHeaderType::Make("x", 1);
    index.FieldNumbers[0] = field;
    index.SetAscending(0, ascending);
    index.SetCaseInsensitive(0, caseless);
    return index;
  }

  TTableState table_;
  std::vector<std::vector<uint8_t>> records_;
};

TEST_F(IndexKeysTest, KeysOrderAsTheIndexOrdersRecords) {
  // Runs from the autoinc pseudo-field up to kName; kAmount is left out because float keys are not
  // served.
  for (int32_t field = kAutoIncFieldNo; field <= kName; ++field) {
    for (const bool ascending : {true, false}) {
      for (const bool caseless : {false, true}) {
        SCOPED_TRACE("field " + std::to_string(field) + (ascending ? " up" : " down") +
                     (caseless ? " without case" : ""));
        const IndexHeaderType index = OneFieldIndex(field, ascending, caseless);
        // Served means encoded keys can stand in for record comparison, and WholeKey that they
        // decide the order alone.
        const TIndexKeys keys(index, table_);
        ASSERT_TRUE(keys.Served());
        EXPECT_TRUE(keys.WholeKey());
        std::string a, b;
        // All 120 × 120 ordered pairs are compared, including each record with itself, which must
        // give 0.
        for (const auto& x : records_) {
          keys.Encode(x.data(), a);
          for (const auto& y : records_) {
            keys.Encode(y.data(), b);
            ASSERT_EQ(keys.Compare(a, b), Sign(CompareRecordKeys(index, table_, x.data(), y.data())));
          }
        }
      }
    }
  }
}

// The third argument asks for a partial compare, checked against CompareFieldValues with its
// prefix flag set, for both case settings.
TEST_F(IndexKeysTest, PartialCompareMatchesTheStringPrefixRule) {
  for (const bool caseless : {false, true}) {
    const TIndexKeys keys(OneFieldIndex(kName, true, caseless), table_);
    std::string a, b;
    for (const auto& x : records_) {
      keys.Encode(x.data(), a);
      for (const auto& y : records_) {
        keys.Encode(y.data(), b);
        ASSERT_EQ(keys.Compare(a, b, true),
                  Sign(CompareFieldValues(table_, kName, x.data(), y.data(), caseless, true)));
      }
    }
  }
}

// A two-field index is served but not WholeKey: ties in the encoded first field must still go to
// record comparison.
TEST_F(IndexKeysTest, FloatsAndMultiFieldTailsAreLeftToRecordComparison) {
  EXPECT_FALSE(TIndexKeys(OneFieldIndex(kAmount, true, false), table_).Served());
  IndexHeaderType twoFields = IndexHeaderType::Make("x", 2);
  twoFields.FieldNumbers = {kInt, kName};
  const TIndexKeys keys(twoFields, table_);
  EXPECT_TRUE(keys.Served());
  EXPECT_FALSE(keys.WholeKey());
}

TEST_F(IndexKeysTest, KeysFollowChangesByRecordNumber) {
  // Strings of changing length (kept anywhere, compacted when many are
  // replaced) and numbers (kept at fixed places), NULL or not.
  for (const Field field : {kName, kInt}) {
    SCOPED_TRACE("field " + std::to_string(field));
    // blank only encodes; the copy is reset and loaded by Append in record order, so record number
    // i holds the key of records_[i].
    const TIndexKeys blank(OneFieldIndex(field, true, false), table_);
    TIndexKeys keys = blank;
    keys.Reset();
    for (const auto& record : records_) keys.Append(record.data());
    std::vector<std::vector<uint8_t>> model = records_;
    std::mt19937 random(11);
    for (int step = 0; step < 40000; ++step) {
      const auto recNo = static_cast<int32_t>(random() % model.size());
      // Every 97th step removes a record by moving the last one into its slot, mirrored in the
      // model so record numbers stay in step.
      if (step % 97 == 0 && model.size() > 1) {
        keys.RemoveByMovingLast(recNo);
        model[static_cast<size_t>(recNo)] = model.back();
        model.pop_back();
        continue;
      }
      std::vector<uint8_t>& image = model[static_cast<size_t>(recNo)];
      uint8_t* value = image.data() + table_.geometry.FieldOffsets[field];
      // With all fields in byte 0, bit number field of this byte is the NULL flag; it is set with
      // chance 1 in 8.
      uint8_t& nulls = image[static_cast<size_t>(table_.geometry.NullBitmapOffset())];
      nulls = static_cast<uint8_t>(random() % 8 == 0 ? nulls | (1u << field) : nulls & ~(1u << field));
      if (field == kName) {
        std::memset(value, 0, 6);
        // The name is cleared, then 0 to 5 copies of one letter are written, so the string length
        // changes from set to set.
        std::memset(value, 'a' + static_cast<int>(random() % 26), random() % 6);
      } else {
        StoreLE<int32_t>(value, static_cast<int32_t>(random()));
      }
      keys.Set(recNo, image.data());
    }
    std::string want;
    for (size_t recNo = 0; recNo < model.size(); ++recNo) {
      // The expected key is encoded fresh from the model image; the stored key must equal it byte
      // for byte.
      blank.Encode(model[recNo].data(), want);
      ASSERT_EQ(keys.Key(static_cast<int32_t>(recNo)), want) << "record " << recNo;
    }
    // After Forget the store reports nothing loaded.
    keys.Forget();
    EXPECT_FALSE(keys.Loaded());
  }
}

}  // namespace
}  // namespace quillo
