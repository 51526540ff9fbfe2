#pragma once
// The built-in demo show: a show table "Data" made in memory, with generated
// JPEG pictures, captions, show-wide and per-slide options and a short WAV
// tone as its music. It plays until real shows can be opened, and serves tests.

#include "app/MemoryRecordSource.h"

namespace quillo {

MemoryTable BuildDemoShow();

// The pieces, for tests and for other demo content.
std::string MakeDemoPicture(int width, int height, int variant);  // a JPEG file
std::string MakeToneWav(int frequency, int milliseconds);         // a 16-bit mono WAV file

}  // namespace quillo
