// Opens arbitrary bytes as a container in memory and reads its header, its
// pages and its free-space maps, then allocates and frees pages.
//
// The input becomes a container file as FuzzContainerFile.h says; it is
// opened in memory, so nothing the target changes reaches the disk.

#include <algorithm>
#include <cstdint>
#include <string>

#include "FuzzContainerFile.h"
#include "base/Exception.h"
#include "brisa/container/FreeSpaceManager.h"
#include "brisa/container/PageFile.h"

namespace {

using namespace quillo;

void ReadEverything(TPageFileManager& pageFile) {
  TPageRecord rec;
  pageFile.InitPageRecord(rec);
  const int32_t pages = std::min(pageFile.Header().PageCount, 64);
  for (int32_t page = 1; page < pages; ++page) {
    try {
      pageFile.ReadPage(rec, page);
      pageFile.ReadPage(rec, page, {}, 0);
    } catch (const Exception&) {
    }
  }
}

void UseMaps(TPageFileManager& pageFile) {
  TFreeSpaceManager fsm(pageFile);
  TIntegerArray pages;
  fsm.GetPages(3, 5, pages, false);
  fsm.FreePages(pages);
  fsm.GetPages(fsm.Geometry().ExtentPageCount, 0, pages, true);
  TIntegerArray odd;
  for (const int32_t page : {-3, 0, 1, 2, 3, 4, 7, 100000}) odd.Add(page);
  fsm.FreePages(odd);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = fuzzing::WriteContainerFile(data, size);
  try {
    TPageFileManager pageFile(path, {.mode = 2, .inMemory = true});
    ReadEverything(pageFile);
    UseMaps(pageFile);
  } catch (const Exception&) {
    // A raised error is a clean answer; only crashes, hangs and leaks are findings.
  }
  fuzzing::RemoveContainerFile();
  return 0;
}
