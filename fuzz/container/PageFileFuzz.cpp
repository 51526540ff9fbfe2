// Opens arbitrary bytes as a container in memory and reads its header, its
// pages and its free-space maps, then allocates and frees pages.
//
// The first input byte chooses how the rest becomes a container file:
//   bit 0 set: the rest is the container stream; a valid part header is put
//              in front of it and, with bit 1 set, the container header's
//              checksum is made right, so that the fuzzer reaches the header
//              values and the maps behind the checksum;
//   bit 0 clear: the rest is the whole file, part header included.
// The file is written to a private scratch directory and opened in memory,
// so nothing the target changes reaches the disk.

#include <stdlib.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "codecs/Checksums.h"
#include "engine/container/FreeSpaceManager.h"
#include "engine/container/PageFile.h"
#include "engine/container/PartHeader.h"
#include "platform/classes/Exception.h"
#include "support/LittleEndian.h"

namespace {

using namespace quillo;

// A private directory for the container file, made anew for each input and removed after it.
const std::filesystem::path& ScratchDirectory() {
  static const std::filesystem::path directory = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "quillo-fuzz-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) abort();
    return std::filesystem::path(pattern);
  }();
  return directory;
}

std::string ContainerFile(const uint8_t* data, size_t size) {
  if (size == 0) return {};
  const uint8_t mode = data[0];
  std::string stream(reinterpret_cast<const char*>(data + 1), size - 1);
  if ((mode & 1) == 0) return stream;
  if ((mode & 2) != 0 && stream.size() >= static_cast<size_t>(kContainerHeaderSize))
    StoreLE<uint32_t>(stream.data() + 8, Xor32Words(stream.data() + 12, kContainerHeaderSize - 12));
  std::string file(kPartHeaderSize, '\0');
  TPartHeader{INT64_MAX - 1, ""}.Encode(file.data());
  return file + stream;
}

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
  const std::string file = ContainerFile(data, size);
  std::filesystem::create_directory(ScratchDirectory());
  const std::string path = (ScratchDirectory() / "c.bsfs").string();
  std::ofstream(path, std::ios::binary)
      .write(file.data(), static_cast<std::streamsize>(file.size()));
  try {
    TPageFileManager pageFile(path, 2, "", "", "", true, 4096, 8, -1);
    ReadEverything(pageFile);
    UseMaps(pageFile);
  } catch (const Exception&) {
    // A raised error is a clean answer; only crashes, hangs and leaks are findings.
  }
  std::filesystem::remove_all(ScratchDirectory());
  return 0;
}
