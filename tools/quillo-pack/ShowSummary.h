#pragma once
// Reading a show's option texts back into option records, as the player loads them.

#include <string>

#include "show/ShowPlan.h"

namespace quillo::pack {

// The records loaded from an options text (empty: none, every Use false).
void LoadRecords(const std::string& optionsText, OptionRecords& records);

}  // namespace quillo::pack
