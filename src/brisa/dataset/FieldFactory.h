#pragma once
// The field kind that serves each type code.

#include <memory>

#include "brisa/dataset/Field.h"

namespace quillo {

// Null for a type code no field kind serves.
std::unique_ptr<TField> CreateFieldForType(TFieldType dataType, int32_t size);

}  // namespace quillo
