/*
 * Checks how each field kind turns text, numbers, dates and variants into record bytes and back.
 * It uses the in-memory dataset, so stored bytes can be read directly. Small helpers build a
 * one-column, one-record dataset and print its bytes as hex. The tests cover exact encodings,
 * conversions between kinds and exact error messages for bad input. They also cover stored bytes
 * that hold no valid date, null handling and the record size of each kind.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>

#include "MemoryDataSet.h"
#include "brisa/dataset/DateTimeFields.h"
#include "brisa/dataset/DbErrors.h"
#include "brisa/dataset/NumberFields.h"
#include "brisa/dataset/StringFields.h"

namespace quillo::test {
namespace {

// Prints each byte as two lowercase hex digits separated by single spaces; part holds a space, two
// digits and the terminating zero.
std::string Hex(std::string_view bytes) {
  std::string text;
  for (unsigned char c : bytes) {
    char part[4];
    std::snprintf(part, sizeof part, "%s%02x", text.empty() ? "" : " ", c);
    text += part;
  }
  return text;
}

// A one-column dataset with one posted record holding `text` (set through
// AsString); returns the record's bytes of that column.
struct OneValue {
  MemoryDataSet data;
  // The column is the dataset's only one, so it starts at offset 0 of the stored record.
  OneValue(TFieldType type, int32_t size, std::string_view text) : data({{"V", type, size}}) {
    data.Open();
    data.Append();
    data.FieldByName("V").SetAsString(text);
    data.Post();
  }
  TField& Field() { return data.FieldByName("V"); }
  std::string StoredBytes() {
    // Only the first DataSize bytes are the value; the record id and null bits follow them in the
    // stored record.
    return data.StoredRecord(0).substr(0, static_cast<size_t>(Field().DataSize()));
  }
};

struct EncodingCase {
  TFieldType type;
  int32_t size;
  const char* input;
  const char* bytes;  // the record encoding, worked out by hand
  const char* text;   // AsString afterwards
};

TEST(FieldConversion, EveryKindStoresItsRecordEncoding) {
  // A size-5 string stores six bytes ending in a zero, and longer input is cut to five characters.
  // A size-3 wide string stores eight bytes and keeps three characters of longer input. Boolean
  // text reads back capitalised.
  const EncodingCase cases[] = {
      {ftString, 5, "abc", "61 62 63 00 00 00", "abc"},
      {ftString, 5, "abcde", "61 62 63 64 65 00", "abcde"},
      {ftString, 5, "abcdefg", "61 62 63 64 65 00", "abcde"},
      {ftSmallint, 0, "-2", "fe ff", "-2"},
      {ftInteger, 0, "123456789", "15 cd 5b 07", "123456789"},
      {ftWord, 0, "65535", "ff ff", "65535"},
      {ftLargeint, 0, "-9000000000", "00 e6 8e e7 fd ff ff ff", "-9000000000"},
      {ftBoolean, 0, "true", "01 00", "True"},
      {ftBoolean, 0, "False", "00 00", "False"},
      {ftFloat, 0, "0.1", "9a 99 99 99 99 99 b9 3f", "0.1"},
      {ftCurrency, 0, "2.5", "00 00 00 00 00 00 04 40", "2.5"},
      {ftBCD, 0, "-12.5", "b8 17 fe ff ff ff ff ff", "-12.5"},
      {ftDate, 0, "1899-12-30", "5a 95 0a 00 00 00 00 00", "1899-12-30"},
      {ftDate, 0, "0001-01-01", "01 00 00 00 00 00 00 00", "0001-01-01"},
      {ftTime, 0, "13:05:09.250", "82 d4 ce 02 00 00 00 00", "13:05:09.250"},
      {ftDateTime, 0, "2000-01-01T12:00:00", "00 00 07 5b c2 af cc 42", "2000-01-01T12:00:00"},
      {ftBytes, 3, "ab", "61 62 00", "ab"},  // AsString is all three bytes, checked below
      {ftWideString, 3, "h\xE2\x82\xAC", "68 00 ac 20 00 00 00 00", "h\xE2\x82\xAC"},
      {ftWideString, 3, "abcdef", "61 00 62 00 63 00 00 00", "abc"},
  };
  for (const EncodingCase& c : cases) {
    SCOPED_TRACE(std::string("type ") + std::to_string(c.type) + " input " + c.input);
    OneValue value(c.type, c.size, c.input);
    EXPECT_EQ(Hex(value.StoredBytes()), c.bytes);
    // Bytes fields are skipped here because AsString returns the full fixed length including the
    // zero padding; that is compared after the loop.
    if (c.type != ftBytes) {
      EXPECT_EQ(value.Field().AsString(), c.text);
    }
    // Every case stores a non-empty value, so none may come out null.
    EXPECT_FALSE(value.Field().IsNull());
  }
  EXPECT_EQ(OneValue(ftBytes, 3, "ab").Field().AsString(), std::string("ab\0", 3));
}

TEST(FieldConversion, AccessorsConvertAcrossKinds) {
  OneValue integer(ftInteger, 0, "42");
  EXPECT_EQ(integer.Field().AsFloat(), 42.0);
  EXPECT_EQ(integer.Field().AsLargeInt(), 42);
  EXPECT_EQ(integer.Field().Value(), TVariant(42));

  OneValue real(ftFloat, 0, "1.5");
  // A float of 1.5 read as an integer becomes 2, so the conversion rounds rather than cutting the
  // fraction.
  EXPECT_EQ(real.Field().AsInteger(), 2);
  EXPECT_EQ(real.Field().Value(), TVariant(1.5));

  OneValue text(ftString, 10, "12");
  EXPECT_EQ(text.Field().AsInteger(), 12);
  EXPECT_EQ(text.Field().AsFloat(), 12.0);

  OneValue date(ftDate, 0, "2000-01-01");
  EXPECT_EQ(date.Field().AsDateTime(), 36526.0);
  EXPECT_EQ(date.Field().Value(), TVariant::FromDateTime(36526.0));

  OneValue time(ftTime, 0, "12:00");
  EXPECT_EQ(time.Field().AsDateTime(), 0.5);

  // The large-integer read drops the fraction, while the float read keeps all four decimals.
  OneValue money(ftBCD, 0, "1234567.0001");
  EXPECT_EQ(money.Field().AsLargeInt(), 1234567);
  EXPECT_EQ(money.Field().AsFloat(), 1234567.0001);

  // The text 1 is accepted as true for a boolean field.
  OneValue flag(ftBoolean, 0, "1");
  EXPECT_TRUE(flag.Field().AsBoolean());
  EXPECT_EQ(flag.Field().Value(), TVariant(true));
}

TEST(FieldConversion, ValuesAssignedAsVariantsOrOtherTypes) {
  MemoryDataSet data(
      {{"S", ftString, 10}, {"D", ftDate}, {"T", ftDateTime}, {"N", ftSmallint}, {"C", ftBCD}});
  data.Open();
  data.Append();
  data.FieldByName("S").SetValue(TVariant(5));
  data.FieldByName("D").SetAsDateTime(36526.75);  // a date keeps only the day
  data.FieldByName("T").SetValue(TVariant::FromDateTime(-1.25));
  // 2.6 stored in a small integer rounds to 3, as read back below.
  data.FieldByName("N").SetAsFloat(2.6);
  data.FieldByName("C").SetAsFloat(-0.5);
  EXPECT_EQ(data.FieldByName("S").AsString(), "5");
  EXPECT_EQ(data.FieldByName("D").AsString(), "2000-01-01");
  EXPECT_EQ(data.FieldByName("T").AsString(), "1899-12-29T06:00:00");
  EXPECT_EQ(data.FieldByName("T").AsDateTime(), -1.25);
  EXPECT_EQ(data.FieldByName("N").AsInteger(), 3);
  EXPECT_EQ(data.FieldByName("C").AsString(), "-0.5");
  // -0.5 is -5000 currency units, so a BCD value counts ten-thousandths; that is also why 1.23456
  // is refused below.
  EXPECT_EQ(static_cast<TBCDField&>(data.FieldByName("C")).AsCurrencyUnits(), -5000);
}

// Each action must throw an Exception with exactly the given message; an action that returns
// normally is reported as a failure.
TEST(FieldConversion, BadValuesAreRefusedWithClearErrors) {
  MemoryDataSet data({{"Name", ftString, 10},
                      {"Small", ftSmallint},
                      {"Count", ftWord},
                      {"Big", ftLargeint},
                      {"When", ftDate},
                      {"Price", ftBCD}});
  data.Open();
  data.Append();
  data.FieldByName("Name").SetAsString("abc");
  // 2^40 fits the large-integer field but not a 32-bit read, which gives the 1099511627776 message
  // below.
  data.FieldByName("Big").SetAsLargeInt(int64_t{1} << 40);
  // Text 1.5 is refused for a small integer, although SetAsFloat rounds. A small integer cannot be
  // read as a boolean at all, although the text 1 can.
  const std::pair<std::function<void()>, std::string> cases[] = {
      {[&] { data.FieldByName("Name").AsInteger(); }, "'abc' is not a valid integer value"},
      {[&] { data.FieldByName("Name").AsBoolean(); }, "'abc' is not a valid boolean value"},
      {[&] { data.FieldByName("Name").AsDateTime(); }, "'abc' is not a valid date and time"},
      {[&] { data.FieldByName("Small").SetAsInteger(40000); },
       "Value 40000 is out of range for field 'Small'"},
      {[&] { data.FieldByName("Count").SetAsInteger(-1); },
       "Value -1 is out of range for field 'Count'"},
      {[&] { data.FieldByName("Big").AsInteger(); },
       "Value 1099511627776 is out of range for field 'Big'"},
      {[&] { data.FieldByName("Small").AsBoolean(); },
       "Cannot access field 'Small' as type Boolean"},
      {[&] { data.FieldByName("Small").SetAsString("1.5"); }, "'1.5' is not a valid integer value"},
      {[&] { data.FieldByName("When").SetAsString("2023-02-29"); },
       "'2023-02-29' is not a valid date and time"},
      {[&] { data.FieldByName("When").SetAsDateTime(-700000); }, "Date-time value is out of range"},
      {[&] { data.FieldByName("Price").SetAsString("1.23456"); },
       "'1.23456' is not a valid BCD value"},
      {[&] {
         data.FieldByName("Name").SetValue(TVariant(std::vector<TVariant>{1, 2}));
       },
       "Cannot assign an array of values to field 'Name'"},
  };
  for (const auto& [action, message] : cases) {
    try {
      action();
      ADD_FAILURE() << "no error, expected: " << message;
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message(), message);
    }
  }
}

// Raw bytes written with SetData bypass the text checks, so reading them must fail on its own.
TEST(FieldConversion, StoredBytesThatAreNoDateRaise) {
  MemoryDataSet data({{"When", ftDate}, {"At", ftTime}});
  data.Open();
  data.Append();
  const unsigned char negativeDay[8] = {0xFB, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0};
  const unsigned char lateTime[8] = {0x00, 0x5C, 0x26, 0x05, 0, 0, 0, 0};  // 86,400,000 ms
  // A time of exactly one day is one millisecond past the last valid time, which is 86,399,999 ms.
  data.FieldByName("When").SetData(negativeDay);
  data.FieldByName("At").SetData(lateTime);
  EXPECT_THROW(data.FieldByName("When").AsString(), EConvertError);
  EXPECT_THROW(data.FieldByName("At").AsDateTime(), EConvertError);
}

// A freshly appended record has every field null, and null fields read as empty text, zero, false
// or a zero date.
TEST(FieldConversion, NullFieldsReadAsEmptyValues) {
  MemoryDataSet data({{"S", ftString, 4},
                      {"I", ftInteger},
                      {"F", ftFloat},
                      {"B", ftBoolean},
                      {"D", ftDateTime},
                      {"W", ftWideString, 4}});
  data.Open();
  data.Append();
  // SCOPED_TRACE names the field in any failure inside the loop.
  for (int i = 0; i < data.FieldCount(); ++i) {
    TField& field = data.Fields(i);
    SCOPED_TRACE(field.FieldName());
    EXPECT_TRUE(field.IsNull());
    EXPECT_EQ(field.AsString(), "");
    EXPECT_TRUE(field.Value().IsNull());
  }
  EXPECT_EQ(data.FieldByName("I").AsInteger(), 0);
  EXPECT_EQ(data.FieldByName("F").AsFloat(), 0.0);
  EXPECT_FALSE(data.FieldByName("B").AsBoolean());
  EXPECT_EQ(data.FieldByName("D").AsDateTime(), 0.0);

  data.FieldByName("I").SetAsInteger(0);
  EXPECT_FALSE(data.FieldByName("I").IsNull());  // zero is a value
  data.FieldByName("I").Clear();
  EXPECT_TRUE(data.FieldByName("I").IsNull());
  data.FieldByName("F").SetAsFloat(1);
  data.FieldByName("F").SetValue(TVariant());
  EXPECT_TRUE(data.FieldByName("F").IsNull());
  // An empty wide string is stored as null, not as an empty value.
  data.FieldByName("W").SetAsString("");
  EXPECT_TRUE(data.FieldByName("W").IsNull());
}

// A size-10 string takes 11 bytes and a size-10 wide string takes 22, each with room for its
// ending. A memo takes no record bytes, because its value is kept as a blob outside the record.
TEST(FieldConversion, DataSizesFollowTheTypes) {
  MemoryDataSet data({{"S", ftString, 10},
                      {"W", ftWideString, 10},
                      {"Y", ftBytes, 3},
                      {"M", ftMemo},
                      {"A", ftAutoInc},
                      {"L", ftLargeint},
                      {"B", ftBoolean},
                      {"T", ftTime}});
  data.Open();
  const int32_t expected[] = {11, 22, 3, 0, 4, 8, 2, 8};
  for (int i = 0; i < data.FieldCount(); ++i)
    EXPECT_EQ(data.Fields(i).DataSize(), expected[i]) << i;
  EXPECT_TRUE(data.FieldByName("M").IsBlob());
  // Size stays in characters (10), while DataSize counts bytes.
  EXPECT_EQ(static_cast<TWideStringField&>(data.FieldByName("W")).Size(), 10);
}

}  // namespace
}  // namespace quillo::test
