#pragma once
// What a new table is made of: its field and index definitions.

#include <cstdint>
#include <string>

namespace quillo {

struct TFieldDefinition {
  std::string Name;
  uint8_t DataType = 0;  // a field type code
  int32_t Size = 0;      // characters for strings, bytes for ftBytes
  bool Required = false;
};

struct TIndexDefinition {
  std::string Name;
  std::string Fields;  // names separated by ',' or ';'
  std::string CaseInsFields;
  std::string DescFields;
  uint8_t Options = 0;  // TIndexOption bits
};

}  // namespace quillo
