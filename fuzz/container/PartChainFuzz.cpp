// Opens arbitrary bytes as a container's part files and uses the stream.
//
// The input is one to four part files separated by kSeparator; they are
// written as "c", "c1", "c2" and "c3" in a private scratch directory, so a
// next-part name in the bytes can form chains, loops and broken chains. Each
// input is opened read-only (plain and forced), changed in memory, and finally
// created over, which must only ever replace files of the scratch directory.

#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzContainerFile.h"
#include "base/Exception.h"
#include "brisa/container/PartChain.h"

namespace {

using quillo::PartChain;
using quillo::fuzzing::ScratchDirectory;

constexpr std::string_view kSeparator = "\n--next part--\n";
constexpr size_t kMaxParts = 4;

void WriteParts(std::string_view input, const std::string& first) {
  std::filesystem::remove_all(ScratchDirectory());
  std::filesystem::create_directory(ScratchDirectory());
  for (size_t index = 0; index < kMaxParts && !input.empty(); ++index) {
    const size_t end = index + 1 < kMaxParts ? input.find(kSeparator) : std::string_view::npos;
    const std::string_view bytes = input.substr(0, end);
    std::ofstream(index == 0 ? first : first + std::to_string(index), std::ios::binary)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    input =
        end == std::string_view::npos ? std::string_view() : input.substr(end + kSeparator.size());
  }
}

// Reads the whole stream in pieces that cross part boundaries.
void ReadThrough(PartChain& file) {
  std::vector<char> buffer(1000);
  file.SetPosition(0);
  while (file.Read(buffer.data(), static_cast<int64_t>(buffer.size())) > 0) {
  }
}

void OpenAndRead(const std::string& path, bool force) {
  PartChain file(path, true, false, false, -1);
  if (file.Open(false, force)) ReadThrough(file);
}

void ChangeInMemory(const std::string& path) {
  PartChain file(path, false, false, true, -1);
  if (!file.Open(false, true)) return;
  const int64_t size = file.Size();
  file.SetSize(size + 150);
  const std::string bytes(300, 'w');
  file.SetPosition(size / 2);
  file.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
  file.SetSize(size / 3);
  ReadThrough(file);
}

void CreateOver(const std::string& path) {
  PartChain file(path, false, true, false, 380);
  if (!file.Open(true, false)) return;
  const std::string bytes(250, 'n');
  file.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
}

// A raised error is a clean answer; only crashes, hangs and leaks are findings.
template <class Step>
void Run(Step step, const std::string& path) {
  try {
    step(path);
  } catch (const quillo::Exception&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = (ScratchDirectory() / "c").string();
  WriteParts({reinterpret_cast<const char*>(data), size}, path);
  Run([](const std::string& p) { OpenAndRead(p, false); }, path);
  Run([](const std::string& p) { OpenAndRead(p, true); }, path);
  Run(ChangeInMemory, path);
  Run(CreateOver, path);
  std::filesystem::remove_all(ScratchDirectory());
  return 0;
}
