#pragma once
// The order of index keys: two records compare key field by key field, the
// first field that differs deciding. NULL is below every value; the autoinc
// column compares as unsigned and always ascending; a descending field
// reverses its result.

#include <cstdint>

#include "brisa/tables/IndexHeader.h"
#include "brisa/tables/TableState.h"

namespace quillo {

// Field types an index can be built on.
bool IsIndexableType(uint8_t type);

// Negative, zero or positive as record a sorts before, with or after b on
// the first keyFields key fields of the index (all of them when negative).
int CompareRecordKeys(const IndexHeaderType& index, const TTableState& table, const uint8_t* a,
                      const uint8_t* b, int32_t keyFields = -1);

// One field (or the autoinc column) of two records in ascending key order.
// partial: string values compare only as many characters as a's text holds.
int CompareFieldValues(const TTableState& table, int32_t fieldNo, const uint8_t* a,
                       const uint8_t* b, bool ignoreCase, bool partial);

// Whether field fieldNo of a record image is NULL.
bool IsFieldNull(const TTableState& table, const uint8_t* record, int32_t fieldNo);

}  // namespace quillo
