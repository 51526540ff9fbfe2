#include <gtest/gtest.h>

#include <filesystem>
#include <tuple>

#include "base/Files.h"

namespace quillo {
namespace {

TEST(FilesTest, FileExistsOnlyForRegularFilesDirectoryExistsOnlyForDirectories) {
  const std::string executable = ExecutablePath();
  const std::string folder = std::filesystem::path(executable).parent_path().string();
  // name, FileExists, DirectoryExists, PathExists
  const std::tuple<std::string, bool, bool, bool> cases[] = {
      {executable, true, false, true},   {folder, false, true, true},
      {"/dev/null", false, false, true}, {executable + ".missing", false, false, false},
      {"", false, false, false},
  };
  for (const auto& [name, file, directory, path] : cases) {
    EXPECT_EQ(FileExists(name), file) << name;
    EXPECT_EQ(DirectoryExists(name), directory) << name;
    EXPECT_EQ(PathExists(name), path) << name;
  }
}

TEST(FilesTest, ExecutablePathIsTheRunningProgram) {
  const std::filesystem::path path = ExecutablePath();
  EXPECT_TRUE(path.is_absolute());
  EXPECT_EQ(path.filename(), "base_tests");
}

}  // namespace
}  // namespace quillo
