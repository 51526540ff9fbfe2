#pragma once
// The demo show: a show table "Data" made in memory, with generated JPEG
// pictures, captions, show-wide and per-slide options and a short WAV tone as
// its music. The demo writer stores it as a database appended to the player;
// tests use it too.

#include "show/MemoryRecordSource.h"

namespace quillo {

MemoryTable BuildDemoShow();

// The pieces, for tests and for other demo content.
std::string MakeDemoPicture(int width, int height, int variant);  // a JPEG file
// A JPEG file of random pixels, which hardly compresses (large shows).
std::string MakeNoisePicture(int width, int height, unsigned seed);
std::string MakeToneWav(int frequency, int milliseconds);         // a 16-bit mono WAV file

}  // namespace quillo
