// Parses arbitrary text as a search expression over a small in-memory table
// and evaluates it both ways: over the whole table (through its indexes)
// and record by record. The first byte chooses the options; the two answers
// must agree.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <string>

#include "brisa/dataset/BrisaTable.h"
#include "brisa/dataset/SearchParser.h"
#include "brisa/tables/DataManager.h"

namespace {

using namespace quillo;

// The table is built once and kept for every input, so the evaluation paths compared below must
// leave its records unchanged.
TBrisaTable& Table() {
  static std::unique_ptr<TBrisaTable> table = [] {
    auto made = std::make_unique<TBrisaTable>();
    made->SetDatabaseName("MEMORY");
    made->SetTableName("Fuzz");
    made->CreateTable({{"Name", ftString, 8},
                       {"Qty", ftInteger, 0},
                       {"Small", ftSmallint, 0},
                       {"Wide", ftWideString, 6},
                       {"When", ftDateTime, 0},
                       {"Price", ftFloat, 0},
                       {"Big", ftLargeint, 0},
                       {"Yes", ftBoolean, 0},
                       {"Note", ftMemo, 0}},
                      {{"ByName", "Name", "", "", 0},
                       {"ByNameCI", "Name", "Name", "", 0},
                       {"ByQty", "Qty", "", "", 0},
                       {"ByWhen", "When", "", "", 0}});
    made->Open();
    // The empty name leaves both Name and Wide null in records 3, 11 and 19. The others give cases
    // for case, prefix, quote and percent matching.
    const char* names[] = {"Smith", "smart", "Sm", "", "a%b", "O'Neil", "S", "Zz"};
    for (int i = 0; i < 24; ++i) {
      made->Append();
      if (names[i % 8][0] != 0) {
        made->FieldByName("Name").SetAsString(names[i % 8]);
        made->FieldByName("Wide").SetAsString(names[(i + 3) % 8]);
      }
      // Qty is null for records 0, 5, 10, 15 and 20, and otherwise ranges from -3 to 7; for
      // example, record 1 gives 7 % 11 - 3 = 4.
      if (i % 5 != 0) made->FieldByName("Qty").SetAsInteger(i * 7 % 11 - 3);
      if (i % 4 != 0) made->FieldByName("Small").SetAsInteger(i - 12);
      // When is null for every sixth record, and the other records cycle through three dates, so
      // values repeat under the ByWhen index.
      if (i % 6 != 0) made->FieldByName("When").SetAsString("2024-03-0" + std::to_string(1 + i % 3));
      if (i % 3 != 0) made->FieldByName("Price").SetAsFloat(i * 0.5);
      // Since i stays below 24, the shift is 1 << i, at most 2^23, and the value is null for
      // records 0, 7, 14 and 21.
      if (i % 7 != 0) made->FieldByName("Big").SetAsLargeInt(int64_t{1} << (i % 40));
      made->FieldByName("Yes").SetAsBoolean(i % 2 == 0);
      made->Post();
    }
    return made;
  }();
  return *table;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  TBrisaTable& table = Table();
  TSearchParser parser(table);
  // Only the low two bits of the first byte are used, giving option values 0 to 3; the rest of the
  // input is the expression.
  parser.SetOptions(data[0] & 3u);
  try {
    parser.Parse(std::string(reinterpret_cast<const char*>(data + 1), size - 1));
    // An expression that parses to nothing has no answer to compare.
    if (parser.Empty()) return 0;
    const TRecordBitSet answer = parser.Evaluate();
    TBrisaDataManager& manager = *table.DataManager();
    // Each record is checked against the set from Evaluate; abort is used so the failing record
    // number is printed first.
    for (int32_t record = 0; record < manager.RecordCount(); ++record) {
      if (answer.Test(record) != parser.Matches(manager.RecordImage(record))) {
        std::fprintf(stderr, "record %d: the set and the record disagree\n", record);
        std::abort();
      }
    }
  } catch (const std::exception&) {
    // Bad expressions raise; that is their answer.
  }
  return 0;
}
