#pragma once
// Sorting an index's records by keys taken out of the records once: a
// number for integer-like fields, the collation's rank bytes for strings.
// It gives the order CompareRecordKeys gives (equal keys in any order) and
// serves the common one-field indexes; other indexes are sorted by whole
// record comparison.

#include <cstdint>
#include <vector>

#include "engine/storage/IndexHeader.h"
#include "engine/storage/TableState.h"

namespace quillo {

// Fills records with the table's record numbers sorted by the index's key,
// reading every record once through scan; false, without reading, when
// the index is not one this sort serves.
bool SortByExtractedKeys(const IndexHeaderType& index, const TTableState& table,
                         const RecordScanner& scan, std::vector<int32_t>& records);

}  // namespace quillo
