#pragma once
// Reading a show's option texts back into option records, as the player
// loads them, and describing them in one line.

#include <string>

#include "show/ShowPlan.h"

namespace quillo::pack {

// The records loaded from an options text (empty: none, every Use false).
void LoadRecords(const std::string& optionsText, OptionRecords& records);
// "Name=Value ..." of each record's properties (lists left out), records
// joined by "; "; only those with Use set unless all.
std::string DescribeRecords(const OptionRecords& records, bool all);

}  // namespace quillo::pack
