/*
 * Tests the file predicates against the running test binary and its folder. FileExists holds only
 * for regular files and DirectoryExists only for directories, and both reject missing or empty
 * paths. ExecutablePath must be absolute and name this binary.
 */
#include "platform/classes/Files.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace quillo {
namespace {

TEST(FilesTest, FileExistsOnlyForRegularFilesDirectoryExistsOnlyForDirectories) {
  const std::string executable = ExecutablePath();
  EXPECT_TRUE(FileExists(executable));
  EXPECT_FALSE(FileExists(std::filesystem::path(executable).parent_path().string()));
  EXPECT_FALSE(FileExists(executable + ".missing"));
  EXPECT_FALSE(FileExists(""));
  EXPECT_TRUE(DirectoryExists(std::filesystem::path(executable).parent_path().string()));
  EXPECT_FALSE(DirectoryExists(executable));
  EXPECT_FALSE(DirectoryExists(""));
}

TEST(FilesTest, ExecutablePathIsTheRunningProgram) {
  const std::filesystem::path path = ExecutablePath();
  EXPECT_TRUE(path.is_absolute());
  EXPECT_EQ(path.filename(), "classes_tests");
}

}  // namespace
}  // namespace quillo
