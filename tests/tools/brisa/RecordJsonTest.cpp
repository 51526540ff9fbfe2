/*
 * DumpRecords streams every record of a data set through a callback as one JSON object per line,
 * and RecordToJson gives the current record's object; both are checked on a MemoryDataSet. The
 * tests cover the form of each field type, NULL fields, escaping of names and text, and floats
 * that JSON cannot write. They also check the error raised when a stored value cannot be read.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "RecordJson.h"
#include "base/Exception.h"
#include "base/LittleEndian.h"
#include "brisa/dataset/MemoryDataSet.h"

namespace quillo::brisa {
namespace {

using test::Column;
using test::MemoryDataSet;

// Gathers all output and splits it at each newline. Text after the last newline is dropped, so
// every record must end with one.
std::vector<std::string> Lines(TDataSet& data) {
  std::string out;
  DumpRecords(data, [&out](std::string_view bytes) { out += bytes; });
  std::vector<std::string> lines;
  for (size_t start = 0, end; (end = out.find('\n', start)) != std::string::npos; start = end + 1)
    lines.push_back(out.substr(start, end - start));
  return lines;
}

// Every field type in one record, and the same record with every field NULL.
TEST(RecordJson, EveryTypeAndNull) {
  MemoryDataSet data({{"S", ftString, 10},
                      {"W", ftWideString, 4},
                      {"I16", ftSmallint},
                      {"I32", ftInteger},
                      {"U16", ftWord},
                      {"I64", ftLargeint},
                      {"B", ftBoolean},
                      {"F", ftFloat},
                      {"C", ftCurrency},
                      {"N", ftBCD},
                      {"D", ftDate},
                      {"T", ftTime},
                      {"DT", ftDateTime},
                      {"X", ftBytes, 3},
                      {"Blob", ftBlob},
                      {"Memo", ftMemo}});
  data.Open();
  data.Append();
  // The String field holds Windows-1252 and comes out as UTF-8; the wide field takes UTF-8 as it
  // is.
  data.FieldByName("S").SetAsString("\x80 caf\xE9");  // Windows-1252: euro sign, e acute
  data.FieldByName("W").SetAsString("h\xE2\x82\xAC!");
  data.FieldByName("I16").SetAsInteger(-2);
  data.FieldByName("I32").SetAsInteger(123456789);
  data.FieldByName("U16").SetAsInteger(65535);
  data.FieldByName("I64").SetAsLargeInt(-9000000000);
  data.FieldByName("B").SetAsBoolean(true);
  data.FieldByName("F").SetAsFloat(0.1);
  data.FieldByName("C").SetAsFloat(1e300);
  data.FieldByName("N").SetAsString("-12.5");
  data.FieldByName("D").SetAsString("2024-02-29");
  data.FieldByName("T").SetAsString("13:05:09.250");
  data.FieldByName("DT").SetAsString("2000-01-01T12:00:00");
  // Two bytes in a 3-byte field: the output 01ab00 shows lowercase hex and the unused byte as
  // zero.
  data.FieldByName("X").SetAsString(std::string("\x01\xAB", 2));
  data.FieldByName("Blob").SetAsString("abc");
  // Blob and memo fields appear as their size and SHA-256 digest, never as their contents.
  data.FieldByName("Memo").SetAsString(std::string(100000, 'a'));
  data.Post();
  // A record posted with nothing set has every field NULL.
  data.Append();
  data.Post();

  const std::vector<std::string> lines = Lines(data);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0],
            "{\"S\": \"\xE2\x82\xAC caf\xC3\xA9\", \"W\": \"h\xE2\x82\xAC!\", \"I16\": -2, "
            "\"I32\": 123456789, \"U16\": 65535, \"I64\": -9000000000, \"B\": true, "
            "\"F\": 0.1, \"C\": 1e+300, \"N\": -12.5, \"D\": \"2024-02-29\", "
            "\"T\": \"13:05:09.250\", \"DT\": \"2000-01-01T12:00:00\", \"X\": \"01ab00\", "
            "\"Blob\": {\"size\": 3, \"sha256\": "
            "\"ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad\"}, "
            "\"Memo\": {\"size\": 100000, \"sha256\": "
            "\"6d1cf22d7cc09b085dfc25ee1a1f3ae0265804c607bc2074ad253bcc82fd81ee\"}}");
  EXPECT_EQ(lines[1],
            "{\"S\": null, \"W\": null, \"I16\": null, \"I32\": null, \"U16\": null, "
            "\"I64\": null, \"B\": null, \"F\": null, \"C\": null, \"N\": null, \"D\": null, "
            "\"T\": null, \"DT\": null, \"X\": null, \"Blob\": null, \"Memo\": null}");
}

TEST(RecordJson, TextIsEscapedAndFloatsWithoutJsonTextAreStrings) {
  MemoryDataSet data({{"Text \"q\"", ftString, 20}, {"F", ftFloat}});
  data.Open();
  const struct {
    std::string text;
    double number;
    const char* line;
  } cases[] = {
      {"a\"b\\c", -0.0, R"({"Text \"q\"": "a\"b\\c", "F": -0})"},
      {"\x01\t\n\x1F\x7F", 5e-324,
       R"({"Text \"q\"": "\u0001\u0009\u000a\u001f)"
       "\x7F"
       R"(", "F": 5e-324})"},
      {"x", std::numeric_limits<double>::quiet_NaN(), R"({"Text \"q\"": "x", "F": "NaN"})"},
      {"x", INFINITY, R"({"Text \"q\"": "x", "F": "Infinity"})"},
      {"x", -INFINITY, R"({"Text \"q\"": "x", "F": "-Infinity"})"},
  };
  for (const auto& c : cases) {
    // Each case posts a new record, and RecordToJson formats the one just posted.
    data.Append();
    data.Fields(0).SetAsString(c.text);
    data.Fields(1).SetAsFloat(c.number);
    data.Post();
    EXPECT_EQ(RecordToJson(data), c.line);
  }
}

TEST(RecordJson, AValueThatCannotBeReadNamesRecordAndField) {
  MemoryDataSet data({{"Name", ftString, 5}, {"When", ftDate}});
  data.Open();
  // The value goes in as raw bytes: a little-endian day number in the field's 8-byte buffer. The
  // first day number reads back; 99999999 does not.
  for (const int32_t day : {730000, 99999999}) {
    data.Append();
    data.Fields(0).SetAsString("r");
    uint8_t bytes[8] = {};
    StoreLE<int32_t>(bytes, day);
    data.Fields(1).SetData(bytes);
    data.Post();
  }
  std::string out;
  try {
    DumpRecords(data, [&out](std::string_view bytes) { out += bytes; });
    FAIL() << "no error";
  } catch (const Exception& e) {
    // The message starts with the 1-based record number and the field name.
    EXPECT_EQ(std::string(e.what()).rfind("record 2, field \"When\": ", 0), 0u) << e.what();
  }
  // The first record was already written when the second failed, so output goes out record by
  // record.
  EXPECT_EQ(out, "{\"Name\": \"r\", \"When\": \"1999-09-03\"}\n");
}

}  // namespace
}  // namespace quillo::brisa
