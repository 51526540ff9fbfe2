#pragma once
// The index that answers a search condition by binary search: the first
// ascending index whose leading field is the condition's and that orders
// strings with or without case as the condition compares them.

#include <cstdint>

#include "brisa/dataset/DbTypes.h"
#include "brisa/dataset/SearchOperation.h"

namespace quillo {

class TBrisaDataManager;

// The index number, or -1 ("like" and "not like" never use one).
int32_t IndexForCondition(TBrisaDataManager& table, const TSearchOperation& condition,
                          TFilterOptions options);

}  // namespace quillo
