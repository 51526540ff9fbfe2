/*
 * Shared helpers for the container tests: a scratch directory removed on destruction, binary
 * whole-file reads and writes that throw std::runtime_error on failure, and fixture loading from
 * the test data directory.
 */
#include "TestFiles.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

#include "base/os/TempDirectory.h"

namespace quillo::testing {

TempDir::TempDir() : path_(MakeTempDirectory("quillo-container-")) {
  // An empty path means no directory was made; failing here keeps tests from writing to an unknown
  // place.
  if (path_.empty()) throw std::runtime_error("cannot make a temporary directory");
}

TempDir::~TempDir() {
  std::error_code ignored;
  // The error_code overload keeps the destructor from throwing when removal fails.
  std::filesystem::remove_all(path_, ignored);
}

std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  // Reads in binary mode so bytes pass through unchanged.
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteWholeFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Checked after the write, so a failed open or a short write both raise.
  if (!out) throw std::runtime_error("cannot write " + path);
}

std::string ContainerFixture(const std::string& name) {
  // QUILLO_TEST_DATA is a macro naming the test data root.
  return ReadWholeFile(std::string(QUILLO_TEST_DATA) + "/container/" + name);
}

}  // namespace quillo::testing
