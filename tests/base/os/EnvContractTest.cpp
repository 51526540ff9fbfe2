// The same cases over the system's Env (PosixEnv or WindowsEnv), MemEnv and
// FaultEnv over a MemEnv: the memory file system answers as the real one does.

#include <gtest/gtest.h>

#include <algorithm>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "base/os/EnvFiles.h"
#include "base/os/FaultEnv.h"
#include "base/os/MemEnv.h"
#include "base/os/TempDirectory.h"

namespace quillo {
namespace {

// The exact status text expected whenever a lock refuses a second open.
constexpr char kInUse[] = "the file is in use by another process";

// An Env with an empty directory to work in.
class EnvUnderTest {
 public:
  // The virtual destructor lets the fixture's unique_ptr destroy the derived object and release
  // its directory or memory file system.
  virtual ~EnvUnderTest() = default;
  // Get gives the Env under test; Root names an existing, empty directory under which At builds
  // every path.
  virtual Env& Get() = 0;
  virtual std::string Root() = 0;
  // Where relative paths start.
  virtual std::string CurrentDirectory() = 0;
  // Takes the write permission from the file at path.
  virtual void MarkReadOnly(const std::string& path) = 0;
};

// Runs the cases against the real file system inside a TempDirectory that exists for the object's
// lifetime.
class SystemUnderTest : public EnvUnderTest {
 public:
  Env& Get() override { return Env::Default(); }
  std::string Root() override { return directory_.Path(); }
  std::string CurrentDirectory() override {
    // generic_string uses "/" separators, so expected paths can be built with "/".
    return std::filesystem::current_path().generic_string();
  }
  void MarkReadOnly(const std::string& path) override {
    using std::filesystem::perms;
    // Grants only the read bits, which clears every write permission.
    std::filesystem::permissions(path, perms::owner_read | perms::group_read | perms::others_read);
  }

 private:
  TempDirectory directory_;
};

class MemUnderTest : public EnvUnderTest {
 public:
  // Makes /work so that Root exists before any case runs.
  MemUnderTest() { memory_.CreateDirectories("/work"); }
  Env& Get() override { return memory_; }
  std::string Root() override { return "/work"; }
  // Relative paths in the memory file system resolve against "/".
  std::string CurrentDirectory() override { return "/"; }
  void MarkReadOnly(const std::string& path) override { memory_.SetReadOnly(path, true); }

 protected:
  MemEnv memory_;
};

// Wraps the same MemEnv in a FaultEnv; the inherited MarkReadOnly still acts on memory_, so its
// mark shows through the wrapper.
class FaultOverMemUnderTest : public MemUnderTest {
 public:
  Env& Get() override { return faults_; }

 private:
  // memory_ belongs to the base class and is built first, so FaultEnv gets a live object, and
  // faults_ is destroyed before it.
  FaultEnv faults_{memory_};
};

class EnvContractTest : public testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    // Any parameter other than "System" or "Mem" selects the FaultEnv setup.
    if (GetParam() == "System")
      under_ = std::make_unique<SystemUnderTest>();
    else if (GetParam() == "Mem")
      under_ = std::make_unique<MemUnderTest>();
    else
      under_ = std::make_unique<FaultOverMemUnderTest>();
  }

  Env& env() { return under_->Get(); }
  std::string At(const std::string& name) { return under_->Root() + "/" + name; }

  std::unique_ptr<OsFile> Open(const std::string& name, const OpenOptions& options,
                               OsStatus* status) {
    return env().Open(At(name), options, status);
  }
  // A failed open is recorded with its status text, but null is still returned, so callers
  // ASSERT_TRUE on the result before using it.
  std::unique_ptr<OsFile> OpenOrFail(const std::string& name, const OpenOptions& options) {
    OsStatus status;
    std::unique_ptr<OsFile> file = Open(name, options, &status);
    EXPECT_TRUE(file) << name << ": " << status.Text();
    return file;
  }
  // Makes the file with the directories above it.
  void Put(const std::string& name, const std::string& bytes) {
    // Creates the parent directories first. Because this helper returns void, a failing ASSERT
    // ends only the helper, not the test.
    if (const size_t slash = name.rfind('/'); slash != std::string::npos)
      MakeDirectory(name.substr(0, slash));
    ASSERT_TRUE(WriteFile(env(), At(name), bytes)) << name;
  }
  // The cases expect std::nullopt here when no file exists at the path.
  std::optional<std::string> Contents(const std::string& name) { return ReadFile(env(), At(name)); }
  void MakeDirectory(const std::string& name) {
    ASSERT_TRUE(env().CreateDirectories(At(name)).Ok()) << name;
  }

  std::unique_ptr<EnvUnderTest> under_;
};

// A failed call's status carries the system's text for its code.
void ExpectError(const OsStatus& status, int code, const std::string& label) {
  // A code of 0 means success is expected, and only the code is checked; for a nonzero code the
  // text must also equal strerror of that code.
  EXPECT_EQ(status.Code(), code) << label << ": " << status.Text();
  if (code != 0) {
    EXPECT_EQ(status.Text(), std::strerror(code)) << label;
  }
}

TEST_P(EnvContractTest, OpenHonoursCreateTruncateAndWriteMode) {
  struct Case {
    const char* label;
    std::optional<std::string> before;  // nothing: no file
    OpenOptions options;
    // 0 when the open should succeed, or else the errno value expected.
    int error;
    std::optional<std::string> after;
  };
  // Notable cases: create without write still makes an empty file; truncate without write gives
  // EINVAL and keeps the bytes; singleWriter without write gives EBADF.
  const Case cases[] = {
      {"missing, read", std::nullopt, {}, ENOENT, std::nullopt},
      {"missing, write", std::nullopt, {.write = true}, ENOENT, std::nullopt},
      {"missing, create read-only", std::nullopt, {.create = true}, 0, ""},
      {"missing, create", std::nullopt, {.write = true, .create = true}, 0, ""},
      {"existing, read", "abc", {}, 0, "abc"},
      {"existing, create keeps it", "abc", {.write = true, .create = true}, 0, "abc"},
      {"existing, truncate", "abc", {.write = true, .truncate = true}, 0, ""},
      {"truncate without write", "abc", {.truncate = true}, EINVAL, "abc"},
      {"single writer without write", "abc", {.singleWriter = true}, EBADF, "abc"},
      {"regular only on a file", "abc", {.regularOnly = true}, 0, "abc"},
  };
  int number = 0;
  for (const Case& c : cases) {
    // Each case gets its own file (open1, open2, ...) so that no case sees another's leftovers.
    const std::string name = "open" + std::to_string(++number);
    if (c.before) Put(name, *c.before);
    OsStatus status;
    const std::unique_ptr<OsFile> file = Open(name, c.options, &status);
    // A file comes back exactly when no error is expected.
    EXPECT_EQ(file != nullptr, c.error == 0) << c.label;
    ExpectError(status, c.error, c.label);
    EXPECT_EQ(Contents(name), c.after) << c.label;
  }
}

TEST_P(EnvContractTest, OpenNeedsTheDirectoriesOnTheWay) {
  Put("file", "x");
  // name, options, error
  const std::tuple<std::string, OpenOptions, int> cases[] = {
      {"missing/new", {.write = true, .create = true}, ENOENT},
      {"file/new", {.write = true, .create = true}, ENOTDIR},
      {"file/old", {}, ENOTDIR},
  };
  for (const auto& [name, options, error] : cases) {
    OsStatus status;
    EXPECT_FALSE(Open(name, options, &status)) << name;
    // A step through a regular file gives ENOTDIR, and a step through a missing directory gives
    // ENOENT.
    ExpectError(status, error, name);
  }
  // The failed create under "missing" must not leave that directory behind.
  EXPECT_EQ(env().Kind(At("missing")), PathKind::Missing);
}

TEST_P(EnvContractTest, ADirectoryOpensOnlyToReadAndSync) {
  MakeDirectory("folder");
  // options, code, text
  const std::tuple<const char*, OpenOptions, int, std::string> refusals[] = {
      {"regular only", {.regularOnly = true}, EINVAL, "not a regular file"},
      {"write", {.write = true}, EISDIR, std::strerror(EISDIR)},
      {"create", {.create = true}, EISDIR, std::strerror(EISDIR)},
  };
  for (const auto& [label, options, code, text] : refusals) {
    OsStatus status;
    EXPECT_FALSE(Open("folder", options, &status)) << label;
    // The regular-only refusal carries its own text rather than strerror, so code and text are
    // compared directly, not through ExpectError.
    EXPECT_EQ(status.Code(), code) << label;
    EXPECT_EQ(status.Text(), text) << label;
  }
  // With default options a directory opens, but a read returns 0 with EISDIR in LastError, while
  // Sync succeeds.
  const std::unique_ptr<OsFile> folder = OpenOrFail("folder", {});
  ASSERT_TRUE(folder);
  char byte = 0;
  EXPECT_EQ(folder->Read(0, &byte, 1), 0);
  EXPECT_EQ(folder->LastError().Code(), EISDIR);
  EXPECT_TRUE(folder->Sync().Ok());
}

TEST_P(EnvContractTest, AReadOnlyOpenChangesNothing) {
  Put("file", "abc");
  const std::unique_ptr<OsFile> file = OpenOrFail("file", {});
  ASSERT_TRUE(file);
  // A write through a read-only handle reports 0 bytes and leaves EBADF in LastError; Truncate
  // reports EINVAL in its returned status.
  EXPECT_EQ(file->Write(0, "xyz", 3), 0);
  ExpectError(file->LastError(), EBADF, "write");
  ExpectError(file->Truncate(1), EINVAL, "truncate");
  EXPECT_EQ(Contents("file"), "abc");
}

TEST_P(EnvContractTest, WritesMoveEachPieceInTurnAndExtendWithZeros) {
  struct Case {
    const char* label;
    std::string before;
    int64_t position;
    std::vector<std::string> pieces;
    std::string after;
  };
  const Case cases[] = {
      {"pieces in order", "", 0, {"ab", "", "cde"}, "abcde"},
      {"over the middle", "0123456789", 3, {"x", "yz"}, "012xyz6789"},
      {"across the end", "abc", 2, {"XY", "Z"}, "abXYZ"},
      {"past the end", "abc", 6, {"d", "e"}, std::string("abc\0\0\0de", 8)},
      {"no pieces", "abc", 1, {}, "abc"},
  };
  int number = 0;
  for (const Case& c : cases) {
    const std::string name = "write" + std::to_string(++number);
    Put(name, c.before);
    const std::unique_ptr<OsFile> file = OpenOrFail(name, {.write = true});
    ASSERT_TRUE(file);
    // The pieces point into these copies, so the buffers must stay alive until WriteAt returns.
    std::vector<std::string> buffers = c.pieces;
    std::vector<IoPiece> pieces;
    int64_t total = 0;
    for (std::string& buffer : buffers) {
      pieces.push_back({buffer.data(), buffer.size()});
      total += static_cast<int64_t>(buffer.size());
    }
    // WriteAt returns the sum over all pieces. In "past the end", writing at 6 into 3 bytes
    // zero-fills 3 to 5 and gives size 8.
    EXPECT_EQ(file->WriteAt(c.position, pieces), total) << c.label;
    EXPECT_TRUE(file->LastError().Ok()) << c.label;
    EXPECT_EQ(file->Size(), static_cast<int64_t>(c.after.size())) << c.label;
    EXPECT_EQ(Contents(name), c.after) << c.label;
  }
}

TEST_P(EnvContractTest, ReadsFillEachPieceInTurnAndStopAtTheEnd) {
  Put("file", "abcdefg");
  const std::unique_ptr<OsFile> file = OpenOrFail("file", {});
  ASSERT_TRUE(file);
  struct Case {
    const char* label;
    int64_t position;
    std::vector<size_t> sizes;
    std::vector<std::string> filled;  // what each piece gets
  };
  const Case cases[] = {
      {"pieces in order", 1, {2, 0, 3}, {"bc", "", "def"}},
      {"to the end", 4, {2, 4}, {"ef", "g"}},
      {"at the end", 7, {4}, {""}},
      {"past the end", 100, {4}, {""}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> buffers;
    std::vector<IoPiece> pieces;
    // Fills every buffer with '#' so that bytes a read leaves untouched can be seen.
    for (size_t size : c.sizes) buffers.emplace_back(size, '#');
    // The pointers are taken only after every buffer exists, since a later emplace_back could
    // reallocate and move the strings' data.
    for (std::string& buffer : buffers) pieces.push_back({buffer.data(), buffer.size()});
    int64_t expected = 0;
    // The expected count is the filled total: "to the end" reads "ef" and "g" from 4, for 3 bytes.
    for (const std::string& part : c.filled) expected += static_cast<int64_t>(part.size());
    EXPECT_EQ(file->ReadAt(c.position, pieces), expected) << c.label;
    EXPECT_TRUE(file->LastError().Ok()) << c.label;  // the end of the file is no error
    for (size_t i = 0; i < buffers.size(); ++i) {
      // The filled part, and nothing touched past it.
      const std::string& part = c.filled[i];
      // Each buffer must be its filled prefix followed by '#' in every byte past it.
      EXPECT_EQ(buffers[i], part + std::string(buffers[i].size() - part.size(), '#')) << c.label;
    }
  }
}

TEST_P(EnvContractTest, TruncateCutsOrExtendsWithZeros) {
  // before, size, error, after
  const std::tuple<std::string, int64_t, int, std::string> cases[] = {
      {"abcdef", 3, 0, "abc"},
      {"ab", 5, 0, std::string("ab\0\0\0", 5)},
      {"ab", 0, 0, ""},
      {"ab", -1, EINVAL, "ab"},
  };
  int number = 0;
  for (const auto& [before, size, error, after] : cases) {
    const std::string name = "truncate" + std::to_string(++number);
    Put(name, before);
    const std::unique_ptr<OsFile> file = OpenOrFail(name, {.write = true});
    ASSERT_TRUE(file);
    // A size of -1 is refused with EINVAL and leaves the file as it was.
    ExpectError(file->Truncate(size), error, name);
    EXPECT_EQ(file->Size(), static_cast<int64_t>(after.size())) << name;
    EXPECT_EQ(Contents(name), after) << name;
  }
}

TEST_P(EnvContractTest, LocksHoldWhileTheFileIsOpen) {
  const OpenOptions shared{.sharing = FileSharing::Shared};
  const OpenOptions exclusive{.sharing = FileSharing::Exclusive};
  const OpenOptions writer{.write = true, .singleWriter = true};
  struct Case {
    const char* label;
    OpenOptions first;
    OpenOptions second;
    // Whether the second open may succeed while the first handle is still open.
    bool together;
  };
  // A handle without a lock never conflicts with an exclusive one, and singleWriter conflicts only
  // with another singleWriter open.
  const Case cases[] = {
      {"shared and shared", shared, shared, true},
      {"exclusive then shared", exclusive, shared, false},
      {"shared then exclusive", shared, exclusive, false},
      {"exclusive and exclusive", exclusive, exclusive, false},
      {"no lock then exclusive", {}, exclusive, true},
      {"exclusive then no lock", exclusive, {}, true},
      {"exclusive then an exclusive truncation",
       exclusive,
       {.write = true, .truncate = true, .sharing = FileSharing::Exclusive},
       false},
      {"writer and writer", writer, writer, false},
      {"writer then a plain reader", writer, {}, true},
      {"writer then exclusive", writer, exclusive, true},
  };
  int number = 0;
  for (const Case& c : cases) {
    const std::string name = "lock" + std::to_string(++number);
    Put(name, "content");
    std::unique_ptr<OsFile> first = OpenOrFail(name, c.first);
    OsStatus status;
    EXPECT_EQ(Open(name, c.second, &status) != nullptr, c.together) << c.label;
    if (!c.together) {
      EXPECT_EQ(status.Text(), kInUse) << c.label;
      EXPECT_EQ(Contents(name), "content") << c.label;  // a refused truncation waits for the lock
    }
    // Closing the first handle releases its lock, so the second open must then succeed in every
    // case.
    first.reset();
    EXPECT_TRUE(OpenOrFail(name, c.second)) << c.label << ", once the first is closed";
  }
}

TEST_P(EnvContractTest, ALockStaysWithTheFileWhenItIsRenamed) {
  Put("before", "x");
  const std::unique_ptr<OsFile> locked = OpenOrFail("before", {.sharing = FileSharing::Exclusive});
  // The exclusive lock follows the renamed file; a new file created under the old name carries no
  // lock and opens.
  ASSERT_TRUE(env().Rename(At("before"), At("after")).Ok());
  OsStatus status;
  EXPECT_FALSE(Open("after", {.sharing = FileSharing::Shared}, &status));
  EXPECT_EQ(status.Text(), kInUse);
  EXPECT_TRUE(
      OpenOrFail("before", {.write = true, .create = true, .sharing = FileSharing::Shared}));
}

TEST_P(EnvContractTest, KindExistsAndIsWritableTellWhatIsThere) {
  Put("file", "x");
  Put("read-only", "x");
  // A directory counts as not writable, and an empty path counts as missing, in every Env.
  under_->MarkReadOnly(At("read-only"));
  MakeDirectory("folder");
  // path, kind, writable
  const std::tuple<std::string, PathKind, bool> cases[] = {
      {At("file"), PathKind::File, true},         {At("read-only"), PathKind::File, false},
      {At("folder"), PathKind::Directory, false}, {At("folder/"), PathKind::Directory, false},
      {At("missing"), PathKind::Missing, false},  {"", PathKind::Missing, false},
  };
  for (const auto& [path, kind, writable] : cases) {
    EXPECT_EQ(env().Kind(path), kind) << path;
    EXPECT_EQ(env().Exists(path), kind != PathKind::Missing) << path;
    EXPECT_EQ(env().IsWritable(path), writable) << path;
  }
}

TEST_P(EnvContractTest, RemoveTakesFilesAndEmptyDirectories) {
  Put("file", "x");
  MakeDirectory("empty");
  Put("full/inside", "x");
  // name, error
  const std::tuple<std::string, int> cases[] = {
      {"file", 0}, {"empty", 0}, {"missing", ENOENT}, {"full", ENOTEMPTY}};
  for (const auto& [name, error] : cases) {
    ExpectError(env().Remove(At(name)), error, name);
    // Every removal except "full" succeeds or finds nothing; "full" stays, with its contents,
    // because it is not empty.
    EXPECT_EQ(env().Exists(At(name)), name == "full") << name;
  }
  EXPECT_EQ(Contents("full/inside"), "x");
}

TEST_P(EnvContractTest, RenameReplacesAndOpenFilesStayOnTheirBytes) {
  Put("new", "new");
  Put("old", "old");
  const std::unique_ptr<OsFile> moving = OpenOrFail("new", {.write = true});
  const std::unique_ptr<OsFile> replaced = OpenOrFail("old", {});
  ASSERT_TRUE(moving && replaced);
  // Rename replaces "old". The moving handle keeps writing into the file now named "old", while
  // the replaced handle still reads the earlier bytes that no name reaches any more.
  ASSERT_TRUE(env().Rename(At("new"), At("old")).Ok());
  EXPECT_FALSE(env().Exists(At("new")));
  EXPECT_EQ(Contents("old"), "new");
  EXPECT_EQ(moving->Write(0, "NEW", 3), 3);
  EXPECT_EQ(Contents("old"), "NEW");
  char bytes[3] = {};
  EXPECT_EQ(replaced->Read(0, bytes, 3), 3);
  EXPECT_EQ(std::string(bytes, 3), "old");
}

TEST_P(EnvContractTest, RenameMovesADirectoryWithEverythingUnderIt) {
  Put("from/a", "a");
  Put("from/deeper/b", "b");
  ASSERT_TRUE(env().Rename(At("from"), At("to")).Ok());
  EXPECT_FALSE(env().Exists(At("from")));
  EXPECT_EQ(Contents("to/a"), "a");
  EXPECT_EQ(Contents("to/deeper/b"), "b");
}

TEST_P(EnvContractTest, RenameRefusesWhatPosixRefuses) {
  Put("file", "x");
  Put("folder/inside", "x");
  MakeDirectory("empty");
  // from, to, error
  const std::tuple<std::string, std::string, int> cases[] = {
      {"missing", "any", ENOENT},       {"file", "empty", EISDIR},
      {"folder", "file", ENOTDIR},      {"empty", "folder", ENOTEMPTY},
      {"folder", "folder/sub", EINVAL}, {"file", "missing/file", ENOENT},
      {"file", "file/sub", ENOTDIR},
  };
  for (const auto& [from, to, error] : cases) {
    // Among these refusals, a file onto an empty directory gives EISDIR, a directory onto a file
    // gives ENOTDIR, and a directory into its own subtree gives EINVAL.
    ExpectError(env().Rename(At(from), At(to)), error, from + " to " + to);
  }
  EXPECT_EQ(Contents("file"), "x");
  EXPECT_EQ(Contents("folder/inside"), "x");
  // Renaming a file onto itself succeeds and leaves its contents alone.
  ExpectError(env().Rename(At("file"), At("file")), 0, "onto itself");
  EXPECT_EQ(Contents("file"), "x");
}

TEST_P(EnvContractTest, CreateUniqueMakesDistinctWritableFiles) {
  std::string paths[2];
  std::unique_ptr<OsFile> files[2];
  for (int i = 0; i < 2; ++i) {
    OsStatus status;
    // CreateUnique returns an open file and writes its new path into paths[i], under Root with the
    // given prefix.
    files[i] = env().CreateUnique(under_->Root(), "part-", &paths[i], &status);
    ASSERT_TRUE(files[i]) << status.Text();
    EXPECT_TRUE(paths[i].starts_with(At("part-"))) << paths[i];
    EXPECT_EQ(env().Kind(paths[i]), PathKind::File);
    // Each file receives the first 3 characters of its own path, which the later read checks.
    EXPECT_EQ(files[i]->Write(0, paths[i].data(), 3), 3);
  }
  EXPECT_NE(paths[0], paths[1]);
  EXPECT_EQ(ReadFile(env(), paths[1]), paths[1].substr(0, 3));

  std::string path;
  OsStatus status;
  // In a missing directory CreateUnique returns null with ENOENT.
  EXPECT_FALSE(env().CreateUnique(At("missing"), "part-", &path, &status));
  ExpectError(status, ENOENT, "in a missing directory");
}

TEST_P(EnvContractTest, CreateDirectoriesMakesTheWholeChain) {
  ASSERT_TRUE(env().CreateDirectories(At("a/b/c")).Ok());
  for (const char* name : {"a", "a/b", "a/b/c"})
    EXPECT_EQ(env().Kind(At(name)), PathKind::Directory) << name;
  // Making a chain that already exists is a success.
  ExpectError(env().CreateDirectories(At("a/b")), 0, "again");
  Put("file", "x");
  ExpectError(env().CreateDirectories(At("file")), ENOTDIR, "over a file");
  ExpectError(env().CreateDirectories(At("file/below")), ENOTDIR, "under a file");
  // An empty path gives EINVAL; only the code is checked.
  EXPECT_EQ(env().CreateDirectories("").Code(), EINVAL);
}

TEST_P(EnvContractTest, ANegativePositionIsAnErrorNotTheEndOfTheFile) {
  Put("file", "abc");
  const std::unique_ptr<OsFile> file = OpenOrFail("file", {.write = true});
  ASSERT_TRUE(file);
  char byte = 'x';
  // A negative position fails with EINVAL instead of meaning the end, and the file stays
  // unchanged.
  EXPECT_EQ(file->Read(-1, &byte, 1), 0);
  EXPECT_EQ(file->LastError().Code(), EINVAL);
  EXPECT_EQ(file->Write(-1, &byte, 1), 0);
  EXPECT_EQ(file->LastError().Code(), EINVAL);
  EXPECT_EQ(Contents("file"), "abc");
}

TEST_P(EnvContractTest, ListTellsTheNamesAndKindsDirectlyInADirectory) {
  Put("d/b.jpg", "x");
  Put("d/a.txt", "y");
  Put("d/sub/deeper.jpg", "z");
  Put("d2/elsewhere", "w");
  OsStatus status;
  std::vector<DirectoryEntry> entries = env().List(At("d"), &status);
  ASSERT_TRUE(status.Ok()) << status.Text();
  // Sorting by name keeps the check independent of List's order.
  std::sort(entries.begin(), entries.end(),
            [](const auto& a, const auto& b) { return a.name < b.name; });
  // Only direct children count: "sub/deeper.jpg" and anything under "d2" are left out.
  ASSERT_EQ(entries.size(), 3u);
  const std::tuple<std::string, PathKind> expected[] = {
      {"a.txt", PathKind::File}, {"b.jpg", PathKind::File}, {"sub", PathKind::Directory}};
  for (size_t i = 0; i < entries.size(); ++i) {
    EXPECT_EQ(entries[i].name, std::get<0>(expected[i]));
    EXPECT_EQ(entries[i].kind, std::get<1>(expected[i])) << entries[i].name;
  }
  // A missing directory gives an empty list with ENOENT, and a file gives ENOTDIR.
  EXPECT_TRUE(env().List(At("missing"), &status).empty());
  ExpectError(status, ENOENT, "missing");
  env().List(At("d/a.txt"), &status);
  ExpectError(status, ENOTDIR, "a file");
}

TEST_P(EnvContractTest, SameFileSeesThroughSpellings) {
  Put("file", "x");
  Put("other", "x");
  MakeDirectory("folder");
  // a, b, same
  const std::tuple<std::string, std::string, bool> cases[] = {
      {At("file"), At("file"), true},
      {At("file"), At("folder/../file"), true},
      {At("folder"), At("folder/"), true},
      {At("file"), At("other"), false},  // the same bytes, another file
      {At("missing"), At("missing"), false},
      {At("file"), "", false},
  };
  // SameFile compares which file a path names, not its bytes; missing or empty paths never match.
  for (const auto& [a, b, same] : cases) EXPECT_EQ(env().SameFile(a, b), same) << a << " " << b;
}

TEST_P(EnvContractTest, AbsolutePathResolvesDotsAgainstTheCurrentDirectory) {
  const std::string current = under_->CurrentDirectory();
  // path, absolute
  std::vector<std::tuple<std::string, std::string>> cases = {
      {"/a/./b//c/../d", "/a/b/d"}, {"/a/b/..", "/a/"}, {"/..", "/"},
      {"x/../y", (std::filesystem::path(current) / "y").generic_string()}, {"", ""},
  };
#ifdef _WIN32
  // A path from the root is on the current drive, and a folder has no "/" at its end.
  if (GetParam() == "System") {
    // The first two characters of the current directory, the drive letter and its colon.
    const std::string drive = current.substr(0, 2);
    cases = {{"/a/./b//c/../d", drive + "/a/b/d"}, {"/a/b/..", drive + "/a"}, {"/..", drive + "/"},
             {"x/../y", current + "/y"},           {"", ""},                   {"C:/a/../b", "C:/b"}};
  }
#endif
  // Off Windows, "/a/b/.." keeps a trailing "/", "/.." stays at the root, and an empty path stays
  // empty.
  for (const auto& [path, absolute] : cases) EXPECT_EQ(env().AbsolutePath(path), absolute) << path;
}

// The parameter strings also serve as the suffixes of the test names.
INSTANTIATE_TEST_SUITE_P(Envs, EnvContractTest, testing::Values("System", "Mem", "FaultOverMem"),
                         [](const auto& info) { return info.param; });

}  // namespace
}  // namespace quillo
