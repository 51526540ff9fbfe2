#pragma once
// A private directory for a benchmark's files, removed with them when the
// program ends. Scratch() is its path, ending with '/'.

#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

namespace quillo::bench {

struct ScratchDirectory {
  ScratchDirectory() {
    std::random_device seed;
    for (std::mt19937_64 random(seed()); path.empty();) {
      const auto name = "quillo-bench-" + std::to_string(random() % 1000000000);
      const std::filesystem::path made = std::filesystem::temp_directory_path() / name;
      if (std::filesystem::create_directory(made)) path = made.generic_string() + "/";
    }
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
