// brisa_sample_table DIR: writes table "Sample" into the directory DIR
// through the engine's table, for the dump tests. One field of every kind
// the dump shows (the autoinc column visible as "Id"), an index "ByName" on
// Name, and four records added in the order Cherry, Apple, (all NULL), Banana.

#include <cstdio>
#include <exception>
#include <string>

#include "brisa/dataset/BrisaTable.h"

namespace {

using namespace quillo;

// The values that differ between the sample records; AddRecord fills every other field with a
// constant.
struct Sample {
  const char* name;
  int32_t count;
  const char* wide;
  double real;
  const char* day;
  const char* picture;
};

// Small is the negated count, and Flag is set for an even count: Cherry (3) and Apple (1) get
// false, Banana (2) true. Id is never set here.
void AddRecord(TBrisaTable& table, const Sample& s) {
  table.Append();
  table.FieldByName("Name").SetAsString(s.name);
  table.FieldByName("Wide").SetAsString(s.wide);
  table.FieldByName("Small").SetAsInteger(-s.count);
  table.FieldByName("Count").SetAsInteger(s.count);
  table.FieldByName("Word").SetAsInteger(65535);
  table.FieldByName("Big").SetAsLargeInt(-9000000000);
  table.FieldByName("Flag").SetAsBoolean(s.count % 2 == 0);
  table.FieldByName("Real").SetAsFloat(s.real);
  table.FieldByName("Money").SetAsFloat(2.5);
  table.FieldByName("Day").SetAsString(s.day);
  table.FieldByName("Clock").SetAsString("13:05:09.250");
  table.FieldByName("Moment").SetAsString("2000-01-01T12:00:00");
  table.FieldByName("Raw").SetAsString("\x01\xFF");
  table.FieldByName("Picture").SetAsString(s.picture);
  table.Post();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: brisa_sample_table DIR\n");
    return 1;
  }
  try {
    TBrisaTable table;
    // The directory gets a trailing slash before it is used as the database name.
    table.SetDatabaseName(std::string(argv[1]) + "/");
    table.SetTableName("Sample");
    // Raw is 2 bytes wide, matching the two bytes AddRecord writes.
    table.CreateTable({{"Id", ftAutoInc},
                       {"Name", ftString, 10},
                       {"Wide", ftWideString, 5},
                       {"Small", ftSmallint},
                       {"Count", ftInteger},
                       {"Word", ftWord},
                       {"Big", ftLargeint},
                       {"Flag", ftBoolean},
                       {"Real", ftFloat},
                       {"Money", ftCurrency},
                       {"Day", ftDate},
                       {"Clock", ftTime},
                       {"Moment", ftDateTime},
                       {"Raw", ftBytes, 2},
                       {"Picture", ftGraphic}},
                      {{"ByName", "Name", "", "", 0}});
    table.Open();
    AddRecord(table, {"Cherry", 3, "ch\xE2\x82\xAC", 0.1, "2024-02-29", "abc"});
    AddRecord(table, {"Apple", 1, "a\ttab", 1e300, "0001-01-01", ""});
    // Append and Post with no field set give the all-NULL record.
    table.Append();
    table.Post();
    AddRecord(table, {"Banana", 2, "\"q\"", -2.5, "9999-12-31", "xyz"});
    table.Close();
  } catch (const std::exception& e) {
    // Any failure is reported with the program's name and ends with status 1.
    std::fprintf(stderr, "brisa_sample_table: %s\n", e.what());
    return 1;
  }
  return 0;
}
