/*
 * Tests FaultEnv, which wraps another Env and can fail its Nth write or sync with EIO, fail every
 * open, and on PowerCut put the wrapped env back to what was last made durable. Most tests wrap a
 * fresh MemEnv and then check the MemEnv itself after the power cut, so only what FaultEnv kept is
 * seen. The last test wraps the system's Env in a temporary directory. Synced bytes survive a
 * power cut, and so do renames and removes. Unsynced writes and files created since are dropped,
 * and files still open afterwards fail every call with EIO.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <utility>

#include "base/os/EnvFiles.h"
#include "base/os/FaultEnv.h"
#include "base/os/MemEnv.h"
#include "base/os/TempDirectory.h"

namespace quillo {
namespace {

// Opens for writing and creates the file if it is missing, without truncating, so a reopened file
// keeps its bytes.
constexpr OpenOptions kCreate{.write = true, .create = true};

// A failed open only records a non-fatal failure with the status text and returns null, so each
// caller must still ASSERT on the result before using it.
std::unique_ptr<OsFile> OpenOrFail(Env& env, const std::string& path, const OpenOptions& options) {
  OsStatus status;
  std::unique_ptr<OsFile> file = env.Open(path, options, &status);
  EXPECT_TRUE(file) << path << ": " << status.Text();
  return file;
}

TEST(FaultEnvTest, TheNthWriteOfAnyFileFailsAndLaterWritesWork) {
  // n, then what the two files hold after writes 1 ("a" to one), 2 ("b" to
  // two) and 3 ("c" to one, after "a")
  const std::tuple<uint64_t, std::string, std::string> cases[] = {
      {1, std::string("\0c", 2), "b"},
      {2, "ac", ""},
      {3, "a", "b"},
      {4, "ac", "b"},
  };
  // Each case builds its own MemEnv and FaultEnv so the write count starts again from zero.
  for (const auto& [n, one, two] : cases) {
    MemEnv memory;
    FaultEnv env(memory);
    const std::unique_ptr<OsFile> first = OpenOrFail(env, "one", kCreate);
    const std::unique_ptr<OsFile> second = OpenOrFail(env, "two", kCreate);
    ASSERT_TRUE(first && second);
    // The count runs over writes to every file of the env, not per file: for n 2 the failing write
    // is the one to "two".
    env.FailWriteNumber(n);
    // What each write moved and the error it left.
    const auto write = [](OsFile& file, int64_t position, const char* byte) {
      const int64_t moved = file.Write(position, byte, 1);
      return std::pair(moved, file.LastError().Code());
    };
    // The elements of a braced list are evaluated left to right, so the writes happen in the order
    // 1, 2, 3 that n counts.
    const std::pair<int64_t, int> results[] = {write(*first, 0, "a"), write(*second, 0, "b"),
                                               write(*first, 1, "c")};
    for (uint64_t call = 1; call <= 3; ++call) {
      // A failed write moves 0 bytes and leaves EIO; the others move their 1 byte and leave error
      // code 0. For n 1, "c" still lands at position 1, so "one" holds a zero byte and then "c".
      const std::pair<int64_t, int> expected = call == n ? std::pair(0, EIO) : std::pair(1, 0);
      EXPECT_EQ(results[call - 1], expected) << "n " << n << ", write " << call;
    }
    // The failed write is counted too, so every case sees 3.
    EXPECT_EQ(env.Writes(), 3u);
    EXPECT_EQ(memory.Contents("one"), one) << n;
    EXPECT_EQ(memory.Contents("two"), two) << n;
  }
}

TEST(FaultEnvTest, AFailedSyncKeepsNothingAndOpensCanBeMadeToFail) {
  MemEnv memory;
  FaultEnv env(memory);
  const std::unique_ptr<OsFile> file = OpenOrFail(env, "file", kCreate);
  ASSERT_TRUE(file);
  // Only the second sync of the env fails; the first still succeeds.
  env.FailSyncNumber(2);
  EXPECT_EQ(file->Write(0, "one", 3), 3);
  EXPECT_TRUE(file->Sync().Ok());
  EXPECT_EQ(file->Write(0, "two", 3), 3);
  EXPECT_EQ(file->Sync().Code(), EIO);
  EXPECT_EQ(env.Syncs(), 2u);

  // While opens fail, Open, CreateUnique and an opening create all give EIO, and nothing reaches
  // the MemEnv.
  env.FailOpens(true);
  OsStatus status;
  std::string path;
  EXPECT_FALSE(env.Open("file", {}, &status));
  EXPECT_EQ(status.Code(), EIO);
  EXPECT_FALSE(env.CreateUnique("/", "tmp", &path, &status));
  EXPECT_EQ(status.Code(), EIO);
  EXPECT_FALSE(env.Open("new", kCreate, &status));
  EXPECT_FALSE(memory.Exists("new"));
  env.FailOpens(false);
  EXPECT_TRUE(OpenOrFail(env, "file", {}));

  ASSERT_TRUE(env.PowerCut().Ok());
  // The sync that failed kept nothing, so "two" is dropped and the bytes of the first, successful
  // sync remain.
  EXPECT_EQ(memory.Contents("file"), "one");
}

TEST(FaultEnvTest, APowerCutKeepsSyncedBytesAndDropsTheRest) {
  MemEnv memory;
  // Files put into the MemEnv before it is wrapped count as durable from the start.
  ASSERT_TRUE(memory.Put("older", "from before").Ok());
  ASSERT_TRUE(memory.Put("untouched", "as it was").Ok());
  FaultEnv env(memory);

  const std::unique_ptr<OsFile> synced = OpenOrFail(env, "synced", kCreate);
  ASSERT_TRUE(synced);
  EXPECT_EQ(synced->Write(0, "kept", 4), 4);
  ASSERT_TRUE(synced->Sync().Ok());
  // This grows the file to "kest and more", none of it synced, so the power cut goes back to
  // "kept".
  EXPECT_EQ(synced->Write(2, "st and more", 11), 11);

  const std::unique_ptr<OsFile> fresh = OpenOrFail(env, "fresh", kCreate);
  ASSERT_TRUE(fresh);
  EXPECT_EQ(fresh->Write(0, "lost", 4), 4);

  std::string uniquePath;
  OsStatus status;
  const std::unique_ptr<OsFile> unique = env.CreateUnique("/", "tmp-", &uniquePath, &status);
  ASSERT_TRUE(unique);
  EXPECT_EQ(unique->Write(0, "lost", 4), 4);

  // Truncating a durable file and rewriting it without a sync is undone: the old bytes come back.
  const std::unique_ptr<OsFile> older = OpenOrFail(env, "older", {.write = true, .truncate = true});
  ASSERT_TRUE(older);
  EXPECT_EQ(older->Write(0, "rewritten", 9), 9);

  ASSERT_TRUE(env.PowerCut().Ok());
  EXPECT_EQ(memory.Contents("synced"), "kept");
  EXPECT_FALSE(memory.Exists("fresh"));
  // A file from CreateUnique is dropped like any unsynced new file.
  EXPECT_FALSE(memory.Exists(uniquePath));
  EXPECT_EQ(memory.Contents("older"), "from before");
  EXPECT_EQ(memory.Contents("untouched"), "as it was");
}

TEST(FaultEnvTest, AfterAPowerCutOpenFilesFailAndHoldNoLocks) {
  MemEnv memory;
  FaultEnv env(memory);
  const std::unique_ptr<OsFile> file =
      OpenOrFail(env, "file", {.write = true, .create = true, .sharing = FileSharing::Exclusive});
  ASSERT_TRUE(file);
  EXPECT_EQ(file->Write(0, "synced", 6), 6);
  ASSERT_TRUE(file->Sync().Ok());
  ASSERT_TRUE(env.PowerCut().Ok());

  // After the power cut the handle stays usable but every call on it fails with EIO, and Size
  // gives -1.
  EXPECT_EQ(file->Write(0, "late", 4), 0);
  EXPECT_EQ(file->LastError().Code(), EIO);
  char byte = 0;
  EXPECT_EQ(file->Read(0, &byte, 1), 0);
  EXPECT_EQ(file->LastError().Code(), EIO);
  EXPECT_EQ(file->Size(), -1);
  EXPECT_EQ(file->Truncate(0).Code(), EIO);
  EXPECT_EQ(file->Sync().Code(), EIO);
  EXPECT_EQ(memory.Contents("file"), "synced");
  // An exclusive open succeeds, so the old handle no longer holds its lock.
  EXPECT_TRUE(OpenOrFail(env, "file", {.sharing = FileSharing::Exclusive}));
}

TEST(FaultEnvTest, RenamesAndRemovesAreDurableAtOnce) {
  MemEnv memory;
  for (const char* name : {"target", "other-target", "third-target", "removed"})
    ASSERT_TRUE(memory.Put(name, "old").Ok());
  FaultEnv env(memory);

  // Written and synced, then renamed over a file: the new bytes survive.
  const std::unique_ptr<OsFile> synced = OpenOrFail(env, "synced", kCreate);
  ASSERT_TRUE(synced);
  EXPECT_EQ(synced->Write(0, "new", 3), 3);
  ASSERT_TRUE(synced->Sync().Ok());
  // The rename takes effect at once and carries the synced bytes, so "target" ends with "new" and
  // "synced" is gone.
  ASSERT_TRUE(env.Rename("synced", "target").Ok());
  // Renamed before its bytes were synced: lost, and the old file with it.
  ASSERT_TRUE(WriteFile(env, "unsynced", "new"));
  ASSERT_TRUE(env.Rename("unsynced", "other-target").Ok());
  // A file synced through its open file after a rename keeps its new name.
  const std::unique_ptr<OsFile> moved = OpenOrFail(env, "moving", kCreate);
  ASSERT_TRUE(moved);
  EXPECT_EQ(moved->Write(0, "1", 1), 1);
  ASSERT_TRUE(env.CreateDirectories("folder").Ok());
  // Here the file is renamed before any sync. The sync below follows the handle to its current
  // name, and the folder's own rename is durable too, so the bytes end up under
  // "renamed-folder/moved".
  ASSERT_TRUE(env.Rename("moving", "folder/moved").Ok());
  EXPECT_EQ(moved->Write(1, "2", 1), 1);
  ASSERT_TRUE(moved->Sync().Ok());
  ASSERT_TRUE(env.Rename("folder", "renamed-folder").Ok());
  // Syncing the directory after a rename, as durable code does, keeps no bytes for it.
  const std::unique_ptr<OsFile> folder = OpenOrFail(env, "renamed-folder", {});
  ASSERT_TRUE(folder);
  EXPECT_TRUE(folder->Sync().Ok());
  // Files open on a name that was removed or replaced keep none of it when synced.
  const std::unique_ptr<OsFile> removed = OpenOrFail(env, "removed", {.write = true});
  const std::unique_ptr<OsFile> replaced = OpenOrFail(env, "third-target", {.write = true});
  const std::unique_ptr<OsFile> replacing = OpenOrFail(env, "replacing", kCreate);
  ASSERT_TRUE(removed && replaced && replacing);
  ASSERT_TRUE(env.Remove("removed").Ok());
  EXPECT_EQ(replacing->Write(0, "newest", 6), 6);
  ASSERT_TRUE(replacing->Sync().Ok());
  ASSERT_TRUE(env.Rename("replacing", "third-target").Ok());
  // Writes and syncs through these handles succeed, yet the power cut keeps none of them under the
  // removed or replaced names.
  for (OsFile* file : {removed.get(), replaced.get()}) {
    EXPECT_EQ(file->Write(0, "gone", 4), 4);
    EXPECT_TRUE(file->Sync().Ok());
  }

  ASSERT_TRUE(env.PowerCut().Ok());
  EXPECT_EQ(memory.Contents("target"), "new");
  EXPECT_EQ(memory.Contents("third-target"), "newest");
  EXPECT_FALSE(memory.Exists("synced"));
  EXPECT_FALSE(memory.Exists("other-target"));
  EXPECT_FALSE(memory.Exists("unsynced"));
  EXPECT_EQ(memory.Kind("renamed-folder"), PathKind::Directory);
  EXPECT_EQ(memory.Contents("renamed-folder/moved"), "12");
  EXPECT_FALSE(memory.Exists("moving"));
  EXPECT_FALSE(memory.Exists("removed"));
}

TEST(FaultEnvTest, APowerCutWorksOverTheRealFileSystem) {
  TempDirectory directory;
  // The default Env touches the real disk, so every path is kept inside the TempDirectory, which
  // removes it all at the end.
  FaultEnv env(Env::Default());
  const std::string synced = directory.Path() + "/synced";
  const std::string fresh = directory.Path() + "/fresh";
  const std::unique_ptr<OsFile> file = OpenOrFail(env, synced, kCreate);
  ASSERT_TRUE(file);
  EXPECT_EQ(file->Write(0, "kept", 4), 4);
  ASSERT_TRUE(file->Sync().Ok());
  EXPECT_EQ(file->Write(0, "gone and more", 13), 13);
  ASSERT_TRUE(WriteFile(env, fresh, "lost"));

  ASSERT_TRUE(env.PowerCut().Ok());
  // ReadFile gives nothing when the file cannot be read whole, and that would not compare equal to
  // "kept".
  EXPECT_EQ(ReadFile(Env::Default(), synced), "kept");
  EXPECT_FALSE(Env::Default().Exists(fresh));
}

}  // namespace
}  // namespace quillo
