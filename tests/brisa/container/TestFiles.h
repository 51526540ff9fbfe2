#pragma once
// Scratch directories and whole-file helpers for the container tests.

#include <filesystem>
#include <string>

namespace quillo::testing {

// A fresh directory under the system's temporary directory, removed with everything in it.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  // The path of name inside the directory.
  std::string operator/(const std::string& name) const { return (path_ / name).generic_string(); }

 private:
  std::filesystem::path path_;
};

std::string ReadWholeFile(const std::string& path);
void WriteWholeFile(const std::string& path, const std::string& bytes);
// A file of the shared test data (tests/data/container/name).
std::string ContainerFixture(const std::string& name);

}  // namespace quillo::testing
