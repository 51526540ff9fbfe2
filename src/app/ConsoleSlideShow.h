#pragma once
// Until the full-screen window exists, the show is played as text: this walks
// the table in the window's order (record 1's options and music, then one
// slide per record) and prints what each slide would show.

#include <ostream>

#include "app/RecordSource.h"

namespace quillo {

void PrintSlideShow(IRecordSource& table, std::ostream& out);

}  // namespace quillo
