// What MemEnv does beyond the cases it shares with the system's Env.

#include <gtest/gtest.h>

#include <cerrno>
#include <memory>
#include <string>

#include "base/os/MemEnv.h"

namespace quillo {
namespace {

// Double slashes, a leading slash, ".", ".." and a trailing slash all lead to the same entry. Put
// also made the parent "a", as a directory.
TEST(MemEnvTest, PathsThatNormaliseAlikeNameOneFile) {
  MemEnv env;
  ASSERT_TRUE(env.Put("a//b", "x").Ok());
  for (const char* path : {"a/b", "/a/b", "a/./b", "/a/c/../b", "a/b/"})
    EXPECT_EQ(env.Contents(path), "x") << path;
  EXPECT_EQ(env.Kind("a"), PathKind::Directory);
  EXPECT_EQ(env.AbsolutePath("a/./b"), "/a/b");
}

TEST(MemEnvTest, CreateUniqueSkipsNamesThatAreTaken) {
  // A second env makes the same names as the first, so its first choices are taken.
  MemEnv first;
  MemEnv second;
  ASSERT_TRUE(first.CreateDirectories("dir").Ok());
  std::string taken[3];
  for (std::string& path : taken) {
    OsStatus status;
    ASSERT_TRUE(first.CreateUnique("dir", "tmp-", &path, &status)) << status.Text();
    // The name is kept in the second env so that its own CreateUnique finds it already taken.
    ASSERT_TRUE(second.Put(path, "taken").Ok());
  }
  std::string path;
  OsStatus status;
  // The second env must pass over all three taken names and leave their contents as they were.
  ASSERT_TRUE(second.CreateUnique("dir", "tmp-", &path, &status)) << status.Text();
  for (const std::string& name : taken) {
    EXPECT_NE(path, name);
    EXPECT_EQ(second.Contents(name), "taken");
  }
}

TEST(MemEnvTest, AReadOnlyFileRefusesOpensForWriting) {
  MemEnv env;
  ASSERT_TRUE(env.Put("file", "x").Ok());
  ASSERT_TRUE(env.SetReadOnly("file", true).Ok());
  OsStatus status;
  EXPECT_FALSE(env.Open("file", {.write = true}, &status));
  // Only opens for writing are refused; the read-only open below still works, and a missing path
  // gives ENOENT.
  EXPECT_EQ(status.Code(), EACCES);
  EXPECT_TRUE(env.Open("file", {}, &status));
  ASSERT_TRUE(env.SetReadOnly("file", false).Ok());
  EXPECT_TRUE(env.Open("file", {.write = true}, &status));
  EXPECT_EQ(env.SetReadOnly("missing", true).Code(), ENOENT);
}

TEST(MemEnvTest, AnOpenFileOutlivesItsNameAndItsEnv) {
  auto env = std::make_unique<MemEnv>();
  ASSERT_TRUE(env->Put("file", "abc").Ok());
  OsStatus status;
  const std::unique_ptr<OsFile> file = env->Open("file", {.write = true}, &status);
  ASSERT_TRUE(file);
  ASSERT_TRUE(env->Remove("file").Ok());
  EXPECT_FALSE(env->Exists("file"));
  // The handle keeps its bytes after both the name and the env are gone, so the write at 3 turns
  // "abc" into "abcd".
  env.reset();
  EXPECT_EQ(file->Write(3, "d", 1), 1);
  char bytes[4] = {};
  EXPECT_EQ(file->Read(0, bytes, 4), 4);
  EXPECT_EQ(std::string(bytes, 4), "abcd");
}

TEST(MemEnvTest, FilesTakeTheVolumesFreeBytesAndGiveThemBack) {
  MemEnv env;
  env.SetVolume({VolumeKind::Fat, 10});
  OsStatus status;
  std::unique_ptr<OsFile> file = env.Open("file", {.write = true, .create = true}, &status);
  ASSERT_TRUE(file);
  EXPECT_EQ(file->Write(0, "12345678", 8), 8);
  EXPECT_EQ(env.Volume("file").kind, VolumeKind::Fat);
  EXPECT_EQ(env.Volume("file").freeBytes, 2);

  // The free space is checked before any byte is written, so a refused write leaves the file
  // unchanged.
  EXPECT_EQ(file->Write(6, "abcde", 5), 0);  // would grow by 3
  EXPECT_EQ(file->LastError().Code(), ENOSPC);
  EXPECT_EQ(file->Truncate(11).Code(), ENOSPC);
  EXPECT_EQ(env.Put("other", "abc").Code(), ENOSPC);
  EXPECT_EQ(env.Contents("file"), "12345678");

  // Writing over bytes the file already has takes no free space, and truncating to 4 gives 4 back:
  // 10 - 4 = 6.
  EXPECT_EQ(file->Write(0, "abcde", 5), 5);  // over bytes it already has
  ASSERT_TRUE(file->Truncate(4).Ok());
  EXPECT_EQ(env.Volume("file").freeBytes, 6);
  // A removed file keeps its bytes until it is closed.
  ASSERT_TRUE(env.Remove("file").Ok());
  EXPECT_EQ(env.Volume("file").freeBytes, 6);
  file.reset();
  // The bytes return only when the last handle closes.
  EXPECT_EQ(env.Volume("file").freeBytes, 10);
}

TEST(MemEnvTest, AWriteFarPastTheEndFailsInsteadOfFillingMemory) {
  MemEnv env;
  OsStatus status;
  const std::unique_ptr<OsFile> file = env.Open("file", {.write = true, .create = true}, &status);
  ASSERT_TRUE(file);
  EXPECT_EQ(file->Write(int64_t{1} << 40, "x", 1), 0);
  EXPECT_EQ(file->LastError().Code(), ENOSPC);
  // The end, INT64_MAX + 1, does not fit in int64_t, so this fails with EFBIG rather than ENOSPC,
  // and the size stays 0.
  EXPECT_EQ(file->Write(INT64_MAX, "x", 1), 0);
  EXPECT_EQ(file->LastError().Code(), EFBIG);
  EXPECT_EQ(file->Size(), 0);
}

TEST(MemEnvTest, PutMakesTheDirectoriesAndRewritesAnOpenFileInPlace) {
  MemEnv env;
  ASSERT_TRUE(env.Put("a/b/file", "old").Ok());
  EXPECT_EQ(env.Kind("a/b"), PathKind::Directory);
  OsStatus status;
  const std::unique_ptr<OsFile> file = env.Open("a/b/file", {}, &status);
  ASSERT_TRUE(file);
  // Put rewrites the existing file, so a handle opened earlier reads the new bytes.
  ASSERT_TRUE(env.Put("a/b/file", "new!").Ok());
  char bytes[4] = {};
  EXPECT_EQ(file->Read(0, bytes, 4), 4);
  EXPECT_EQ(std::string(bytes, 4), "new!");
  EXPECT_EQ(env.Put("a", "x").Code(), EISDIR);
  EXPECT_EQ(env.Put("a/b/file/under", "x").Code(), ENOTDIR);
  // A directory has no contents.
  EXPECT_EQ(env.Contents("a"), std::nullopt);
}

}  // namespace
}  // namespace quillo
