// Opens arbitrary bytes as a database held in memory and dumps every table,
// in the order of each of its indexes, with brisa dump's own code. Damaged
// table files must end in an exception, never a crash, a hang or an
// allocation sized by garbage.
//
// Input: files separated by kSeparator; each file is its name, a line end,
// then its bytes ("Data.dat\n..."). The files are written into a fresh
// in-memory container, which the engine then opens like any other.

#include <cstdint>
#include <string>
#include <string_view>

#include "OpenDatabase.h"
#include "RecordJson.h"
#include "brisa/container/TableFileSystemRegistry.h"

namespace {

using namespace quillo;

constexpr std::string_view kSeparator = "\n--next file--\n";
constexpr const char* kContainerName = "dump-fuzz.bsfs";
constexpr int32_t kPageSizeType = 1;  // 4096-byte pages

void WriteFile(TableFileSystem& files, std::string_view piece) {
  const size_t end = piece.find('\n');
  if (end == std::string_view::npos || end == 0) return;
  EngineFile* file = files.OpenFile(std::string(piece.substr(0, end)), true, false, false);
  if (file == nullptr) return;
  const std::string_view bytes = piece.substr(end + 1);
  file->WriteBuffer(bytes.data(), static_cast<int32_t>(bytes.size()));
  files.CloseFile(file);
}

// A fresh in-memory container holding the input's files; false when one
// cannot be made.
bool MakeContainer(std::string_view input) {
  if (!FileSystems().CreateSingleFileDatabase(kContainerName, "", kPageSizeType, true))
    return false;
  bool readOnly = false;
  TableFileSystem* files =
      FileSystems().GetPFSHandle(kContainerName, "", kPageSizeType, true, readOnly, smContainer);
  if (files == nullptr) return false;
  for (size_t start = 0; start <= input.size();) {
    const size_t end = std::min(input.find(kSeparator, start), input.size());
    WriteFile(*files, input.substr(start, end - start));
    start = end + kSeparator.size();
  }
  return true;
}

void DumpTable(brisa::ReadOnlyDatabase& database, const std::string& name) {
  const brisa::ByteSink discard = [](std::string_view) {};
  const auto table = database.OpenTable(name, "");
  brisa::DumpRecords(*table, discard);
  const TIndexDefs indexes = table->IndexDefs();
  for (size_t i = 1; i < indexes.size(); ++i) {
    table->SetIndexName(indexes[i].Name);
    brisa::DumpRecords(*table, discard);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  try {
    if (MakeContainer(input)) {
      brisa::ReadOnlyDatabase database(kContainerName, brisa::InMemoryContainer{});
      for (const std::string& name : database.TableNames()) {
        try {
          DumpTable(database, name);
        } catch (const std::exception&) {
          // A raised error is a clean answer; the other tables are still dumped.
        }
      }
    }
  } catch (const std::exception&) {
  }
  FileSystems().ReleasePFS(kContainerName, true);
  return 0;
}
