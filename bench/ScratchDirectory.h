#pragma once
// A private directory for a benchmark's files, removed with them when the
// program ends. Scratch() is its path, ending with '/'.

#include <stdlib.h>

#include <filesystem>
#include <string>

namespace quillo::bench {

struct ScratchDirectory {
  ScratchDirectory() {
    path = (std::filesystem::temp_directory_path() / "quillo-bench-XXXXXX").string();
    if (::mkdtemp(path.data()) == nullptr) abort();
    path += "/";
  }
  ~ScratchDirectory() {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
  std::string path;
};

inline const std::string& Scratch() {
  static const ScratchDirectory directory;
  return directory.path;
}

}  // namespace quillo::bench
