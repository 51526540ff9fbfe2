/*
 * Reads and writes the 8-byte date, time and date-time record layouts through the field's GetData
 * and SetData. Every value passes through a TTimeStamp, so all three types share the range checks
 * and text forms of DateTime.h.
 */
#include "brisa/dataset/DateTimeFields.h"

#include <cmath>

#include "base/LittleEndian.h"
#include "brisa/dataset/DbErrors.h"

namespace quillo {

bool TDateTimeField::ReadStamp(TTimeStamp& stamp) const {
  unsigned char data[8] = {};
  if (!GetData(data)) return false;
  bool valid = true;
  switch (DataType()) {
    case ftDate:
      stamp = {LoadLE<int32_t>(data), 0};
      break;
    case ftTime:
      // A time alone is placed on day DateDelta, so AsDateTime returns only the fraction.
      stamp = {DateDelta, LoadLE<int32_t>(data)};
      break;
    default: {
      const double total = LoadLE<double>(data);
      // Checked before llround, so the cast cannot overflow; 9999-12-31 plus any time of day stays
      // below the bound.
      valid = std::isfinite(total) && total >= 0 && total < double(MaxDayNumber + 1) * MsPerDay;
      if (valid) {
        const auto ms = static_cast<int64_t>(std::llround(total));
        stamp = {static_cast<int32_t>(ms / MsPerDay), static_cast<int32_t>(ms % MsPerDay)};
      }
    }
  }
  valid = valid && stamp.Date >= 1 && stamp.Date <= MaxDayNumber && stamp.Time >= 0 &&
          stamp.Time < MsPerDay;
  // Bytes that are no valid date or time raise instead of reading as NULL.
  if (!valid) throw EConvertError("Field '" + FieldName() + "' holds an invalid date or time");
  return true;
}

TDateTime TDateTimeField::AsDateTime() const {
  TTimeStamp stamp;
  return ReadStamp(stamp) ? TimeStampToDateTime(stamp) : 0;
}

void TDateTimeField::SetAsDateTime(TDateTime value) {
  // An out-of-range value raises here, before anything is written.
  const TTimeStamp stamp = DateTimeToTimeStamp(value);
  unsigned char data[8] = {};
  switch (DataType()) {
    case ftDate:
      StoreLE<int32_t>(data, stamp.Date);
      break;
    case ftTime:
      StoreLE<int32_t>(data, stamp.Time);
      break;
    default:
      // Values stay below 2^53 (3652059 * 86400000 is about 3.2e14), so the double holds every
      // millisecond exactly.
      StoreLE<double>(data, double(stamp.Date) * MsPerDay + stamp.Time);
  }
  SetData(data);
}

std::string TDateTimeField::AsString() const {
  TTimeStamp stamp;
  if (!ReadStamp(stamp)) return {};
  switch (DataType()) {
    case ftDate:
      return DayNumberToText(stamp.Date);
    case ftTime:
      return TimeOfDayToText(stamp.Time);
    default:
      return DayNumberToText(stamp.Date) + "T" + TimeOfDayToText(stamp.Time);
  }
}

void TDateTimeField::SetAsString(std::string_view value) {
  if (value.empty())
    Clear();
  else
    SetAsDateTime(TextToDateTime(value));
}

}  // namespace quillo
