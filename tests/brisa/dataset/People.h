#pragma once
// A small dataset of people for the dataset tests: Name (string of 20),
// Age (integer), Born (date), Photo (blob).

#include <memory>
#include <string>

#include "MemoryDataSet.h"

namespace quillo::test {

inline std::unique_ptr<MemoryDataSet> MakePeople(std::string name = "") {
  return std::make_unique<MemoryDataSet>(
      std::vector<Column>{
          {"Name", ftString, 20}, {"Age", ftInteger}, {"Born", ftDate}, {"Photo", ftBlob}},
      std::move(name));
}

// Opens the dataset and appends people "P0".."P<count-1>" aged 0, 10, 20, ...
inline void AddPeople(MemoryDataSet& people, int count) {
  if (!people.Active()) people.Open();
  for (int i = 0; i < count; ++i) {
    people.Append();
    people.FieldByName("Name").SetAsString("P" + std::to_string(i));
    people.FieldByName("Age").SetAsInteger(i * 10);
    people.Post();
  }
  people.First();
}

inline std::string Current(MemoryDataSet& people) {
  return people.FieldByName("Name").AsString();
}

}  // namespace quillo::test
