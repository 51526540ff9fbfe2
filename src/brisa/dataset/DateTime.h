#pragma once
// Dates and times. A TDateTime is a double counting days from 1899-12-30:
// its whole part is the day, its fraction (taken without sign) the time of
// day, so -1.25 is 1899-12-29 06:00. Records keep a date as a day number
// (day 1 = 0001-01-01) and a time as milliseconds since midnight.
//
// Text form, fixed and independent of any locale (ISO 8601):
//   date "2024-02-29", time "13:05:09" (".250" added when there are
//   milliseconds), date-time "2024-02-29T13:05:09".

#include <cstdint>
#include <string>
#include <string_view>

namespace quillo {

using TDateTime = double;

constexpr int32_t DateDelta = 693594;      // day number of 1899-12-30, TDateTime 0
constexpr int32_t MaxDayNumber = 3652059;  // 9999-12-31
constexpr int32_t MsPerDay = 86400000;

struct TTimeStamp {
  int32_t Date = 0;  // day number, 1 = 0001-01-01
  int32_t Time = 0;  // milliseconds since midnight
};

// Raises EConvertError for a value outside 0001-01-01 to 9999-12-31 or not a number.
TTimeStamp DateTimeToTimeStamp(TDateTime value);
TDateTime TimeStampToDateTime(TTimeStamp stamp);

// 0 for a day that does not exist (2023-02-29, month 13, year 0).
int32_t EncodeDayNumber(int year, int month, int day);
void DecodeDayNumber(int32_t dayNumber, int& year, int& month, int& day);

std::string DayNumberToText(int32_t dayNumber);
std::string TimeOfDayToText(int32_t milliseconds);
std::string DateTimeToText(TDateTime value);
// Reads a date, a time, or a date and a time separated by "T" or a blank
// (seconds and milliseconds optional); raises EConvertError otherwise.
TDateTime TextToDateTime(std::string_view text);

}  // namespace quillo
