/*
 * Checks the calendar arithmetic of the dataset date-time layer in both directions. Day numbers
 * count 0001-01-01 as day 1. A TDateTime double splits into a day number and milliseconds since
 * midnight. Values also turn into ISO 8601 text and back. Invalid dates are expected to encode as
 * day 0, and bad doubles or text are expected to raise EConvertError.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <tuple>

#include "brisa/dataset/DateTime.h"
#include "brisa/dataset/DbErrors.h"

namespace quillo {
namespace {

// 0004-02-29 gives 1155: three 365-day years, plus 31 days of January, plus 29. 1900-03-01 is 61
// days after 1899-12-30 (2 + 31 + 28), so 1900 counts as no leap year.
TEST(DateTime, DayNumbersOfKnownDates) {
  struct Case {
    int year, month, day;
    int32_t number;
  };
  const Case cases[] = {
      {1, 1, 1, 1},         {1, 12, 31, 365},     {4, 2, 29, 1155},      {1899, 12, 30, 693594},
      {1900, 3, 1, 693655}, {2000, 1, 1, 730120}, {2024, 2, 29, 738945}, {9999, 12, 31, 3652059},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(EncodeDayNumber(c.year, c.month, c.day), c.number)
        << c.year << "-" << c.month << "-" << c.day;
    int y, m, d;
    DecodeDayNumber(c.number, y, m, d);
    // Packing year, month and day into one number compares all three at once.
    EXPECT_EQ(y * 10000 + m * 100 + d, c.year * 10000 + c.month * 100 + c.day);
  }
  // Each of these inputs encodes as 0, which no valid date ever gets: a non-existent 29 February,
  // year 0, year 10000, month 13 and April 31.
  for (auto [y, m, d] : {std::tuple{2023, 2, 29},
                         {1900, 2, 29},
                         {0, 1, 1},
                         {10000, 1, 1},
                         {2024, 13, 1},
                         {2024, 4, 31}})
    EXPECT_EQ(EncodeDayNumber(y, m, d), 0) << y << "-" << m << "-" << d;
}

TEST(DateTime, TimeStampsKeepTheDayAndTheTimeApart) {
  struct Case {
    TDateTime value;
    int32_t date, time;
  };
  // TDateTime 0 is day 693594 and whole days add on, so 36526.5 is day 693594 + 36526 = 730120 at
  // 43,200,000 ms, which is noon. For negative values the integer part counts days back, but the
  // fraction still counts forward from midnight: -1.25 is one day back at 06:00, not 18:00.
  const Case cases[] = {
      {0, 693594, 0},
      {36526.5, 730120, 43200000},
      {-1.25, 693593, 21600000},  // the day before 1899-12-30, 06:00
      {-0.5, 693594, 43200000},   // still 1899-12-30
      {1.0 - 1e-12, 693595, 0},   // rounds up to the next midnight
  };
  for (const Case& c : cases) {
    const TTimeStamp stamp = DateTimeToTimeStamp(c.value);
    EXPECT_EQ(stamp.Date, c.date) << c.value;
    EXPECT_EQ(stamp.Time, c.time) << c.value;
  }
  // Converting back restores the exact doubles, including the negative split.
  EXPECT_EQ(TimeStampToDateTime({693593, 21600000}), -1.25);
  EXPECT_EQ(TimeStampToDateTime({730120, 43200000}), 36526.5);
  // -693594 would be day 0, and 2958466 would be day 693594 + 2958466 = 3652060, one past
  // 9999-12-31. Huge values and NaN are refused as well.
  for (double bad : {-693594.0, 2958466.0, 1e300, std::nan("")})
    EXPECT_THROW(DateTimeToTimeStamp(bad), EConvertError);
}

TEST(DateTime, TextIsIso8601BothWays) {
  EXPECT_EQ(DateTimeToText(36526.5), "2000-01-01T12:00:00");
  // Milliseconds print only when they are non-zero; the noon case above shows none.
  EXPECT_EQ(DateTimeToText(TimeStampToDateTime({1, 250})), "0001-01-01T00:00:00.250");
  EXPECT_EQ(TimeOfDayToText(86399999), "23:59:59.999");
  EXPECT_EQ(TextToDateTime("2000-01-01"), 36526.0);
  EXPECT_EQ(TextToDateTime("2000-01-01 18:00"), 36526.75);
  EXPECT_EQ(TextToDateTime("2000-01-01T06:00:00.000"), 36526.25);
  // A time on its own yields a fraction of day zero.
  EXPECT_EQ(TextToDateTime("12:00:00"), 0.5);
  // The refused forms include an unpadded month, a dangling T, hour 24, minute 60, trailing text
  // and a fraction shorter than three digits.
  for (const char* bad :
       {"", "2000-1-01", "2000-01-01T", "24:00", "12:60", "2000-01-01x", "12:00:00.5", "abcd"})
    EXPECT_THROW(TextToDateTime(bad), EConvertError) << bad;
}

}  // namespace
}  // namespace quillo
