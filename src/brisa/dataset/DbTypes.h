#pragma once
// The small enumerations the dataset base and its fields share.

#include <string>

namespace quillo {

enum TDataSetState {
  dsInactive,
  dsBrowse,
  dsEdit,
  dsInsert,
  dsSetKey,
  dsCalcFields,
  dsFilter,
  dsNewValue,
  dsInternalCalc,
};

// How the base asks the concrete dataset for a record, and what it gets.
enum class TGetMode { gmCurrent, gmNext, gmPrior };
enum class TGetResult { grOK, grBOF, grEOF, grError };

// Kept in each record buffer: how the record came to be there.
enum TBookmarkFlag : unsigned char { bfCurrent, bfBOF, bfEOF, bfInserted };

enum class TBlobStreamMode { bmRead, bmWrite, bmReadWrite };

// Sets of options, as bit masks.
enum TLocateOption : unsigned { loCaseInsensitive = 1, loPartialKey = 2 };
using TLocateOptions = unsigned;
enum TFilterOption : unsigned { foCaseInsensitive = 1, foNoPartialCompare = 2 };
using TFilterOptions = unsigned;

// A record's bookmark: the concrete dataset's bytes; empty means none.
using TBookmark = std::string;

}  // namespace quillo
