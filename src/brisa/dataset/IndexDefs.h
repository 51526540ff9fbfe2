#pragma once
// The index definitions a dataset offers: one per index of its table, with
// the key field names joined by ";".

#include <string>
#include <vector>

namespace quillo {

struct TIndexDef {
  std::string Name;
  std::string Fields;
  std::string CaseInsFields;  // key fields compared without case
  std::string DescFields;     // key fields in descending order
  bool Primary = false;
  bool Unique = false;
  bool Descending = false;       // every key field descending
  bool CaseInsensitive = false;  // every key field without case
};

using TIndexDefs = std::vector<TIndexDef>;

}  // namespace quillo
