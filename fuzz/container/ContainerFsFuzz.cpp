// Opens arbitrary bytes as a container file system in memory, lists every
// folder, reads every file, checks the whole container, then writes, resizes, renames and deletes
// files. Damaged directory or map pages must end in an exception, never a crash, a hang or an
// allocation sized by garbage. The input becomes a container file as FuzzContainerFile.h says.

#include <cstdint>
#include <string>
#include <vector>

#include "FuzzContainerFile.h"
#include "base/Exception.h"
#include "brisa/container/ContainerCheck.h"
#include "brisa/container/ContainerFileSystem.h"

namespace {

using namespace quillo;

// Reads at most this many bytes per input, so a large valid file cannot stall the run.
constexpr int64_t kReadBudget = 1 << 20;

void ReadFile(ContainerFileSystem& fs, const std::string& path, int64_t& budget) {
  const int32_t handle = fs.FileOpen(path, 2);
  if (handle < 0) return;
  std::vector<char> chunk(8192);
  while (budget > 0) {
    const int64_t got = fs.FileRead(handle, chunk.data(), static_cast<int64_t>(chunk.size()));
    if (got <= 0) break;
    budget -= got;
  }
  fs.FileClose(handle);
}

void Walk(ContainerFileSystem& fs, const std::string& folder, int depth, int64_t& budget,
          std::vector<std::string>& files) {
  if (depth > 6) return;
  std::vector<std::pair<std::string, bool>> entries;
  TSearchRec rec;
  for (int32_t r = fs.FindFirst(folder + "\\*", 63, rec); r == 0 && entries.size() < 256;
       r = fs.FindNext(rec))
    entries.emplace_back(folder + "\\" + rec.Name, (rec.Attr & kFolderAttribute) != 0);
  fs.FindClose(rec);
  for (const auto& [path, isFolder] : entries) {
    if (isFolder) {
      Walk(fs, path, depth + 1, budget, files);
    } else {
      ReadFile(fs, path, budget);
      files.push_back(path);
    }
  }
}

void Change(ContainerFileSystem& fs, const std::vector<std::string>& files) {
  const std::string bytes(5000, 'z');
  const int32_t handle = fs.FileOpen("\\fuzz\\new.dat", TPageFileManager::kCreateMode);
  if (handle > 0) {
    fs.FileWrite(handle, bytes.data(), static_cast<int64_t>(bytes.size()));
    fs.FileSetSize(handle, 100);
    fs.FileClose(handle);
  }
  if (files.empty()) return;
  const int32_t first = fs.FileOpen(files[0], 2);
  if (first > 0) {
    fs.FileSeek(first, 0, 3000);
    fs.FileWrite(first, bytes.data(), 100);
    fs.FileSetSize(first, 0);
    fs.FileClose(first);
  }
  fs.FileRename(files.back(), "\\renamed.dat");
  fs.FileDelete("\\renamed.dat");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = fuzzing::WriteContainerFile(data, size);
  try {
    ContainerFileSystem fs(path, {.mode = 2, .inMemory = true});
    int64_t budget = kReadBudget;
    std::vector<std::string> files;
    Walk(fs, "", 0, budget, files);
    CheckContainer(fs);
    Change(fs, files);
    CheckContainer(fs);
  } catch (const Exception&) {
    // A raised error is a clean answer; only crashes, hangs and leaks are findings.
  }
  fuzzing::RemoveContainerFile();
  return 0;
}
