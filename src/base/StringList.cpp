/*
 * Keeps the lines in a vector of items, each pairing the text with an object it may own. Every
 * method that takes an index checks it through At, which throws EStringListError when the index is
 * out of range. The name=value methods split a line at its first "=" and compare names with
 * SameTextAscii. Text and SetText turn the list into one string and back.
 */
#include "base/StringList.h"

#include "base/Exception.h"
#include "base/TextCase.h"

namespace quillo {

TStringList::Item& TStringList::At(int index) {
  // Delegates to the const overload so the bounds check lives in one place; the const_cast is
  // sound because this object is not const here.
  return const_cast<Item&>(static_cast<const TStringList*>(this)->At(index));
}

const TStringList::Item& TStringList::At(int index) const {
  // Negative indexes are rejected before the cast to size_t, so -1 throws instead of wrapping to a
  // huge position.
  if (index < 0 || index >= Count())
    throw EStringListError("List index out of bounds (" + std::to_string(index) + ")");
  return items_[static_cast<size_t>(index)];
}

int TStringList::AddObject(std::string text, std::unique_ptr<TObject> object) {
  items_.push_back({std::move(text), std::move(object)});
  // The new line is last, so its index is Count() - 1: the third line added gets 2.
  return Count() - 1;
}

void TStringList::Insert(int index, std::string text) {
  // Unlike At, this accepts index == Count(), which appends at the end. The inserted line owns no
  // object.
  if (index < 0 || index > Count())
    throw EStringListError("List index out of bounds (" + std::to_string(index) + ")");
  items_.insert(items_.begin() + index, Item{std::move(text), nullptr});
}

void TStringList::Delete(int index) {
  // Called only for its bounds check, so a bad index throws before erase. Erasing destroys the
  // Item, whose unique_ptr frees the object.
  At(index);
  items_.erase(items_.begin() + index);
}

void TStringList::Clear() { items_.clear(); }

int TStringList::IndexOf(std::string_view text) const {
  for (int i = 0; i < Count(); ++i)
    if (SameTextAscii(items_[static_cast<size_t>(i)].text, text)) return i;
  return -1;
}

std::string TStringList::Names(int index) const {
  const std::string& line = At(index).text;
  const size_t equals = line.find('=');
  // Only the first "=" splits, so "a=b=c" has name "a" and value "b=c", and "=x" has an empty
  // name.
  return equals == std::string::npos ? std::string() : line.substr(0, equals);
}

std::string TStringList::ValueFromIndex(int index) const {
  const std::string& line = At(index).text;
  const size_t equals = line.find('=');
  return equals == std::string::npos ? std::string() : line.substr(equals + 1);
}

int TStringList::IndexOfName(std::string_view name) const {
  for (int i = 0; i < Count(); ++i) {
    const std::string& line = items_[static_cast<size_t>(i)].text;
    const size_t equals = line.find('=');
    // Lines without "=" are skipped, so an empty name matches only lines that begin with "=".
    if (equals != std::string::npos &&
        SameTextAscii(std::string_view(line).substr(0, equals), name))
      return i;
  }
  return -1;
}

std::string TStringList::Values(std::string_view name) const {
  const int index = IndexOfName(name);
  // An absent name and an empty value both give "", so use IndexOfName to tell them apart.
  return index < 0 ? std::string() : ValueFromIndex(index);
}

void TStringList::SetValue(std::string_view name, std::string_view value) {
  const int index = IndexOfName(name);
  if (value.empty()) {
    // Only the first matching line goes; any duplicates after it stay.
    if (index >= 0) Delete(index);
    return;
  }
  // The line is rebuilt from name as passed, so its spelling wins: SetValue("Size", "3") over
  // "size=2" leaves "Size=3".
  std::string line = std::string(name) + "=" + std::string(value);
  // Put keeps the line's position and its object.
  if (index >= 0)
    Put(index, std::move(line));
  else
    Add(std::move(line));
}

std::string TStringList::Text() const {
  std::string text;
  for (const Item& item : items_) {
    text += item.text;
    // Every line, the last included, gets CR LF, so {"a","b"} gives "a\r\nb\r\n" and an empty list
    // gives "".
    text += "\r\n";
  }
  return text;
}

void TStringList::SetText(std::string_view text) {
  Clear();
  size_t start = 0;
  // A final line break adds no empty line, so Text's output splits back into the same lines.
  // "\n\n" gives two empty lines.
  while (start < text.size()) {
    size_t end = text.find_first_of("\r\n", start);
    if (end == std::string_view::npos) end = text.size();
    Add(std::string(text.substr(start, end - start)));
    // CR LF counts as one break, but LF CR counts as two: "a\n\rb" splits into "a", "" and "b".
    if (end < text.size() && text[end] == '\r') ++end;
    if (end < text.size() && text[end] == '\n') ++end;
    start = end;
  }
}

}  // namespace quillo
