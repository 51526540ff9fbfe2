#pragma once
// TStringList: an ordered list of 8-bit lines, each of which may own one object.
// Text joins the lines with a CR LF after each; SetText splits at CR LF, CR or LF.
// Lookups by name compare without regard to ASCII letter case. Not thread-safe.
//
// Lines of the form name=value serve as a small dictionary: the name is the
// text before the first "=", and a line without "=" has no name.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/TObject.h"

namespace quillo {

class TStringList : public TObject {
 public:
  int Count() const { return static_cast<int>(items_.size()); }
  const std::string& operator[](int index) const { return At(index).text; }
  void Put(int index, std::string text) { At(index).text = std::move(text); }
  // The object owned by line index, or nullptr.
  TObject* Objects(int index) const { return At(index).object.get(); }

  int Add(std::string text) { return AddObject(std::move(text), nullptr); }
  int AddObject(std::string text, std::unique_ptr<TObject> object);
  void Insert(int index, std::string text);
  void Delete(int index);  // frees the line's object
  void Clear();            // frees every object
  // The position of the first line equal to text without regard to case, or -1.
  int IndexOf(std::string_view text) const;

  // The name and the value of line index (empty name when it has no "=").
  std::string Names(int index) const;
  std::string ValueFromIndex(int index) const;
  // The first line whose name equals name without regard to case, or -1.
  int IndexOfName(std::string_view name) const;
  // The value of the first line named name; empty when there is none.
  std::string Values(std::string_view name) const;
  // Replaces the value of the first line named name, or adds a line; an empty
  // value deletes the line instead.
  void SetValue(std::string_view name, std::string_view value);

  std::string Text() const;
  void SetText(std::string_view text);  // replaces all lines, freeing their objects

 private:
  struct Item {
    std::string text;
    std::unique_ptr<TObject> object;
  };
  Item& At(int index);
  const Item& At(int index) const;

  std::vector<Item> items_;
};

}  // namespace quillo
