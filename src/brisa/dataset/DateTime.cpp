/*
 * Converts between TDateTime doubles, record time stamps (day number plus milliseconds) and fixed
 * ISO 8601 text. Day numbers come from a civil-date day count relative to 1970-01-01, shifted so
 * that 0001-01-01 is day 1. Parsing reads fixed-width digits, builds a stamp and converts it to a
 * TDateTime, raising EConvertError for anything it cannot read.
 */
#include "brisa/dataset/DateTime.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "brisa/dataset/DbErrors.h"

namespace quillo {

namespace {

// Days from 1970-01-01 of a proleptic Gregorian date, and back (H. Hinnant's
// civil-date algorithms).
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
  // January and February count as the last months of the previous year, so each year runs March to
  // February and the leap day falls at its end.
  y -= m <= 2;
  // Floor division for negative years, so era counts whole 400-year spans.
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const auto yoe = static_cast<unsigned>(y - era * 400);
  // Day of the March-based year: March 1 gives 0, and February 29 (m = 2, so 11 months in) gives
  // 1685 / 5 + 28 = 365.
  const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // 146097 is the number of days in 400 Gregorian years (400 * 365 + 97 leap days).
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

void CivilFromDays(int64_t z, int& year, int& month, int& day) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const auto doe = static_cast<unsigned>(z - era * 146097);
  // Year within the era, found after removing the leap days added every 4, 100 and 400 years.
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  // Months 1 and 2 belong to the civil year after the March-based one.
  year = static_cast<int>(static_cast<int64_t>(yoe) + era * 400 + (month <= 2));
}

// Day number 1 (0001-01-01) counted from 1970-01-01.
const int64_t kDayOneFromEpoch = DaysFromCivil(1, 1, 1);

bool IsLeapYear(int year) {
  return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

int DaysInMonth(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // Month must already be 1 to 12; EncodeDayNumber checks it before this call.
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

[[noreturn]] void InvalidText(std::string_view text) {
  throw EConvertError("'" + std::string(text) + "' is not a valid date and time");
}

// Reads exactly `digits` decimal digits at text[pos].
bool ReadNumber(std::string_view text, size_t& pos, size_t digits, int& value) {
  if (pos + digits > text.size()) return false;
  for (size_t i = pos; i < pos + digits; ++i)
    if (text[i] < '0' || text[i] > '9') return false;
  // Every character is already a digit and at most four are read, so the conversion cannot fail or
  // overflow an int.
  std::from_chars(text.data() + pos, text.data() + pos + digits, value);
  pos += digits;
  return true;
}

bool Expect(std::string_view text, size_t& pos, char c) {
  if (pos >= text.size() || text[pos] != c) return false;
  ++pos;
  return true;
}

bool ReadDate(std::string_view text, size_t& pos, int32_t& dayNumber) {
  int y = 0, m = 0, d = 0;
  if (!ReadNumber(text, pos, 4, y) || !Expect(text, pos, '-') || !ReadNumber(text, pos, 2, m) ||
      !Expect(text, pos, '-') || !ReadNumber(text, pos, 2, d))
    return false;
  dayNumber = EncodeDayNumber(y, m, d);
  // EncodeDayNumber gives 0 for a day that does not exist, so "2023-02-29" fails here.
  return dayNumber != 0;
}

bool ReadTime(std::string_view text, size_t& pos, int32_t& milliseconds) {
  int h = 0, m = 0, s = 0, ms = 0;
  if (!ReadNumber(text, pos, 2, h) || !Expect(text, pos, ':') || !ReadNumber(text, pos, 2, m))
    return false;
  if (Expect(text, pos, ':')) {
    if (!ReadNumber(text, pos, 2, s)) return false;
    // Milliseconds are read only after seconds and take exactly three digits.
    if (Expect(text, pos, '.') && !ReadNumber(text, pos, 3, ms)) return false;
  }
  if (h > 23 || m > 59 || s > 59) return false;
  // For "13:05:09.250": ((13 * 60 + 5) * 60 + 9) * 1000 + 250 = 47109250.
  milliseconds = ((h * 60 + m) * 60 + s) * 1000 + ms;
  return true;
}

}  // namespace

TTimeStamp DateTimeToTimeStamp(TDateTime value) {
  // Checked before the double is cast to an integer; the exact day range is checked below.
  if (!std::isfinite(value) || std::fabs(value) > 1e7)  // far outside the years 1 to 9999
    throw EConvertError("Date-time value is out of range");
  const double whole = std::trunc(value);
  int64_t day = static_cast<int64_t>(whole) + DateDelta;
  // For -1.25: whole is -1, day is 693593, and the fraction's magnitude 0.25 gives 21600000 ms,
  // 06:00 on the day before 1899-12-30. Because trunc gives 0 for both, -0.5 and 0.5 yield the
  // same stamp.
  int64_t ms = std::llround(std::fabs(value - whole) * MsPerDay);
  // A fraction less than half a millisecond below a whole day rounds to 86400000 and becomes
  // midnight of the following day.
  if (ms >= MsPerDay) {  // rounding reached midnight of the next day
    ms -= MsPerDay;
    ++day;
  }
  if (day < 1 || day > MaxDayNumber) throw EConvertError("Date-time value is out of range");
  return {static_cast<int32_t>(day), static_cast<int32_t>(ms)};
}

TDateTime TimeStampToDateTime(TTimeStamp stamp) {
  const double days = double(stamp.Date) - DateDelta;
  const double fraction = double(stamp.Time) / MsPerDay;
  // Before day 0 the fraction is subtracted, so {693593, 21600000} gives -1.25, undoing
  // DateTimeToTimeStamp.
  return days >= 0 ? days + fraction : days - fraction;
}

int32_t EncodeDayNumber(int year, int month, int day) {
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 ||
      day > DaysInMonth(year, month))
    return 0;
  // 0001-01-01 yields 1.
  return static_cast<int32_t>(DaysFromCivil(year, month, day) - kDayOneFromEpoch + 1);
}

void DecodeDayNumber(int32_t dayNumber, int& year, int& month, int& day) {
  CivilFromDays(int64_t{dayNumber} - 1 + kDayOneFromEpoch, year, month, day);
}

std::string DayNumberToText(int32_t dayNumber) {
  int y = 0, m = 0, d = 0;
  DecodeDayNumber(dayNumber, y, m, d);
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", y, m, d);
  return text;
}

std::string TimeOfDayToText(int32_t milliseconds) {
  const int ms = milliseconds % 1000, s = milliseconds / 1000 % 60, m = milliseconds / 60000 % 60,
            h = milliseconds / 3600000;
  char text[32];
  if (ms != 0)
    std::snprintf(text, sizeof text, "%02d:%02d:%02d.%03d", h, m, s, ms);
  else
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", h, m, s);
  return text;
}

std::string DateTimeToText(TDateTime value) {
  const TTimeStamp stamp = DateTimeToTimeStamp(value);
  return DayNumberToText(stamp.Date) + "T" + TimeOfDayToText(stamp.Time);
}

TDateTime TextToDateTime(std::string_view text) {
  TTimeStamp stamp{DateDelta, 0};
  size_t pos = 0;
  // A date has a digit at index 2 and a time a colon, which tells "06:00" from "2024-02-29". A
  // time alone keeps the date DateDelta and so returns just the fraction, 0.25 for "06:00".
  if (text.size() >= 5 && text[2] == ':') {
    if (!ReadTime(text, pos, stamp.Time)) InvalidText(text);
  } else {
    if (!ReadDate(text, pos, stamp.Date)) InvalidText(text);
    if (pos < text.size() && (text[pos] == 'T' || text[pos] == ' ')) {
      ++pos;
      if (!ReadTime(text, pos, stamp.Time)) InvalidText(text);
    }
  }
  // Any trailing character, including a blank after the date, raises.
  if (pos != text.size()) InvalidText(text);
  return TimeStampToDateTime(stamp);
}

}  // namespace quillo
