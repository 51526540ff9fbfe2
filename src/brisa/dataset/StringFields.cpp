/*
 * Moves field values between record buffers and text: each accessor fills a zeroed buffer of
 * DataSize bytes through GetData or writes one with SetData. Text fields route their number, date
 * and Boolean accessors through AsString and SetAsString, so each subclass's encoding decides the
 * result.
 */
#include "brisa/dataset/StringFields.h"

#include <algorithm>
#include <cstring>

#include "base/Utf16.h"
#include "brisa/dataset/DataSet.h"
#include "brisa/dataset/TextValues.h"

namespace quillo {

// An empty text reads as zero or false, like a NULL.

int64_t TTextField::AsLargeInt() const {
  const std::string text = AsString();
  return text.empty() ? 0 : TextToInteger(text);
}
void TTextField::SetAsLargeInt(int64_t value) {
  SetAsString(std::to_string(value));
}

double TTextField::AsFloat() const {
  const std::string text = AsString();
  return text.empty() ? 0 : TextToFloat(text);
}
void TTextField::SetAsFloat(double value) {
  SetAsString(FloatToText(value));
}

TDateTime TTextField::AsDateTime() const {
  const std::string text = AsString();
  return text.empty() ? 0 : TextToDateTime(text);
}
void TTextField::SetAsDateTime(TDateTime value) {
  SetAsString(DateTimeToText(value));
}

bool TTextField::AsBoolean() const {
  const std::string text = AsString();
  // Short-circuits so TextToBoolean never sees an empty text.
  return !text.empty() && TextToBoolean(text);
}
void TTextField::SetAsBoolean(bool value) {
  SetAsString(BooleanToText(value));
}

std::string TStringField::AsString() const {
  std::string data(static_cast<size_t>(DataSize()), '\0');
  // When GetData reports no value the text is empty, which the other readers take as zero or
  // false.
  if (!GetData(data.data())) return {};
  // Stops at the first zero byte, at most Size: Size 5 holding "abc" gives 3 characters.
  data.resize(std::min(std::strlen(data.c_str()), static_cast<size_t>(Size())));
  return data;
}

void TStringField::SetAsString(std::string_view value) {
  std::string data(static_cast<size_t>(DataSize()), '\0');
  // At most Size bytes are copied, so the last byte stays zero: "abcdefg" with Size 5 stores
  // "abcde".
  value.copy(data.data(), static_cast<size_t>(Size()));
  SetData(data.data());
}

std::u16string TWideStringField::AsWideString() const {
  std::string data(static_cast<size_t>(DataSize()), '\0');
  if (!GetData(data.data())) return {};
  // The dataset turns the record bytes into UTF-16 units.
  return OwnerDataSet().DataConvert(*this, data.data());
}

void TWideStringField::SetAsWideString(std::u16string_view value) {
  std::string data(static_cast<size_t>(DataSize()), '\0');
  OwnerDataSet().DataConvert(*this, value, data.data());
  SetData(data.data());
}

std::string TWideStringField::AsString() const {
  return Utf16ToUtf8(AsWideString());
}
void TWideStringField::SetAsString(std::string_view value) {
  SetAsWideString(Utf8ToUtf16(value));
}

std::string TBytesField::AsString() const {
  std::string data(static_cast<size_t>(DataSize()), '\0');
  if (!GetData(data.data())) return {};
  // The whole buffer is returned, zero bytes included, without trimming.
  return data;
}

void TBytesField::SetAsString(std::string_view value) {
  std::string data(static_cast<size_t>(DataSize()), '\0');
  // Copies at most Size bytes; the rest stay zero.
  value.copy(data.data(), data.size());
  SetData(data.data());
}

}  // namespace quillo
