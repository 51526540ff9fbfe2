#pragma once
// A fresh directory under the system's temporary directory, removed with
// everything in it at the end.

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>

namespace quillo {

// Makes a new directory named prefix and random letters in the system's
// temporary directory; empty when none can be made.
inline std::string MakeTempDirectory(const std::string& prefix) {
  std::error_code error;
  const std::filesystem::path base = std::filesystem::temp_directory_path(error);
  if (error) return {};
  std::random_device seed;
  std::mt19937_64 random(seed());
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::filesystem::path path = base / (prefix + std::to_string(random() % 1000000000));
    if (std::filesystem::create_directory(path, error)) return path.generic_string();
    if (error) return {};
  }
  return {};
}

class TempDirectory {
 public:
  TempDirectory() : path_(MakeTempDirectory("quillo-os-")) {
    EXPECT_FALSE(path_.empty()) << "cannot make a temporary directory";
  }
  ~TempDirectory() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  TempDirectory(const TempDirectory&) = delete;
  TempDirectory& operator=(const TempDirectory&) = delete;

  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace quillo
