/*
 * Checks the file-system predicates against five names: the running test binary, its folder, a
 * device that exists but is neither file nor folder, a missing path and the empty string.
 * ExecutablePath must give an absolute path to this test program, whose stem is expected to be
 * base_tests.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <tuple>

#include "base/Files.h"

namespace quillo {
namespace {

// A device: something that exists but is neither a file nor a directory.
#ifdef _WIN32
constexpr const char* kDevice = "NUL";
#else
constexpr const char* kDevice = "/dev/null";
#endif

TEST(FilesTest, FileExistsOnlyForRegularFilesDirectoryExistsOnlyForDirectories) {
  const std::string executable = ExecutablePath();
  const std::string folder = std::filesystem::path(executable).parent_path().string();
  // name, FileExists, DirectoryExists, PathExists
  const std::tuple<std::string, bool, bool, bool> cases[] = {
      {executable, true, false, true}, {folder, false, true, true},
      {kDevice, false, false, true},   {executable + ".missing", false, false, false},
      {"", false, false, false},
  };
  // PathExists is true for the device even though both narrower checks are false.
  for (const auto& [name, file, directory, path] : cases) {
    EXPECT_EQ(FileExists(name), file) << name;
    EXPECT_EQ(DirectoryExists(name), directory) << name;
    EXPECT_EQ(PathExists(name), path) << name;
  }
}

TEST(FilesTest, ExecutablePathIsTheRunningProgram) {
  const std::filesystem::path path = ExecutablePath();
  EXPECT_TRUE(path.is_absolute());
  EXPECT_EQ(path.stem(), "base_tests");
}

}  // namespace
}  // namespace quillo
