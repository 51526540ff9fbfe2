/*
 * Tests the table file systems: the registry-shared container file system, the memory, directory
 * and temporary ones, and DiskFile. The registry hands back one TableFileSystem per path and store
 * mode until released or cleared. Each file system opens, lists, renames and deletes files by name
 * without regard to case and refuses a second open of an open file. Memory and temporary file
 * systems keep closed files and hand the same object back on reopen, and temporary files vanish
 * with their file system. DiskFile::Replace writes a side file and swaps it in, so a failing write
 * leaves the old bytes.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "TestFiles.h"
#include "base/Exception.h"
#include "base/os/FaultEnv.h"
#include "base/os/MemEnv.h"
#include "brisa/container/DiskFile.h"
#include "brisa/container/TableFileSystemRegistry.h"

namespace quillo {
namespace {

using testing::TempDir;

// Sorts the listed names so the test does not depend on listing order, then joins each with a
// trailing ';'.
std::string Names(TableFileSystem& fs, const std::string& ext) {
  TStringList list;
  fs.GetFileNames(ext, list);
  std::vector<std::string> names;
  for (int i = 0; i < list.Count(); ++i) names.push_back(list[i]);
  std::sort(names.begin(), names.end());
  std::string joined;
  for (const auto& n : names) joined += n + ";";
  return joined;
}

void Put(EngineFile& file, const std::string& bytes) {
  file.WriteBuffer(bytes.data(), static_cast<int32_t>(bytes.size()));
}

std::string Get(EngineFile& file) {
  file.SetPosition(0);
  std::string bytes(static_cast<size_t>(file.Size()), '\0');
  // Assumes the file fits in int32_t bytes.
  file.ReadBuffer(bytes.data(), static_cast<int32_t>(bytes.size()));
  return bytes;
}

TEST(TableFileSystemsTest, ContainerFileSystemIsSharedAndListsByExtension) {
  TempDir dir;
  const std::string path = dir / "db.bsfs";
  TableFileSystemRegistry manager;
  bool readOnly = false;
  // Before the container file exists the registry gives no file system.
  EXPECT_EQ(manager.GetPFSHandle(path, "", 1, false, readOnly, smContainer), nullptr);
  ASSERT_TRUE(manager.CreateSingleFileDatabase(path, "", 1, false));
  TableFileSystem* fs = manager.GetPFSHandle(path, "", 1, false, readOnly, smContainer);
  ASSERT_NE(fs, nullptr);
  EXPECT_FALSE(readOnly);
  // A second request for the same path returns the same shared object.
  EXPECT_EQ(manager.GetPFSHandle(path, "", 1, false, readOnly, smContainer), fs);
  EXPECT_TRUE(manager.IsRegistered(path, smContainer));
  EXPECT_FALSE(manager.IsRegistered(path, smMemory));
  for (const char* name : {"Data.dat", "Data.idx", "Other.dat"}) {
    EngineFile* file = fs->OpenFile(name, true, false, false);
    Put(*file, name);
    fs->CloseFile(file);
  }
  // The container lists matching names without their extension, and Data.idx is left out.
  EXPECT_EQ(Names(*fs, ".dat"), "Data;Other;");
  // Opening with another case finds the same file.
  EngineFile* file = fs->OpenFile("data.DAT", false, false, false);
  EXPECT_EQ(Get(*file), "Data.dat");
  try {
    fs->OpenFile("Data.dat", false, false, false);
    FAIL() << "opened twice";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "TBSFSPlainFileSystem.OpenFile - File \"Data.dat\" is already open.");
  }
  fs->CloseFile(file);
  EXPECT_THROW(fs->OpenFile("missing.dat", false, false, false), Exception);
  EXPECT_TRUE(fs->RenameFile("Other.dat", "Third.dat"));
  EXPECT_TRUE(fs->DeleteFile("Data.idx"));
  EXPECT_FALSE(fs->FileExists("Data.idx"));
  EXPECT_EQ(Names(*fs, ".dat"), "Data;Third;");
  manager.ReleasePFS(path, false);
  // A file without write permission is opened read-only and reported so.
  std::filesystem::permissions(path, std::filesystem::perms::owner_read);
  readOnly = false;
  TableFileSystem* again = manager.GetPFSHandle(path, "", 1, false, readOnly, smContainer);
  ASSERT_NE(again, nullptr);
  EXPECT_TRUE(readOnly);
  EngineFile* readBack = again->OpenFile("Third.dat", false, false, false);
  EXPECT_TRUE(readBack->ReadOnly());
  EXPECT_EQ(Get(*readBack), "Other.dat");
  // Clear drops every registration, so the path is no longer registered.
  manager.Clear();
  EXPECT_FALSE(manager.IsRegistered(path, smContainer));
}

TEST(TableFileSystemsTest, BadPageSizeTypeAndStoreModeGiveNil) {
  TempDir dir;
  TableFileSystemRegistry manager;
  // Page size type 3 is refused.
  EXPECT_FALSE(manager.CreateSingleFileDatabase(dir / "x.bsfs", "", 3, false));
  testing::WriteWholeFile(dir / "junk.bsfs", std::string(1000, 'j'));
  bool readOnly = false;
  // A file of junk bytes is not a container, so no file system is given.
  EXPECT_EQ(manager.GetPFSHandle(dir / "junk.bsfs", "", 1, false, readOnly, smContainer), nullptr);
  // 9 is not a known store mode.
  EXPECT_EQ(manager.GetPFSHandle(dir / "x", "", 1, false, readOnly, 9), nullptr);
}

TEST(TableFileSystemsTest, MemoryFilesSurviveClose) {
  MemoryTableFileSystem fs("mem");
  try {
    // A memory file system can only create a file that does not exist yet.
    fs.OpenFile("a.dat", false, false, false);
    FAIL() << "opened a missing memory file";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "TMemoryFile.Open - File cannot be open, only creation is available.");
  }
  EngineFile* file = fs.OpenFile("a.dat", true, false, false);
  Put(*file, "hello");
  fs.CloseFile(file);
  // Reopening a closed memory file returns the same object, rewound to position 0.
  EngineFile* again = fs.OpenFile("A.DAT", false, false, true);
  EXPECT_EQ(again, file);
  EXPECT_EQ(again->Position(), 0);
  EXPECT_EQ(Get(*again), "hello");
  fs.OpenFile("b.IDX", true, false, false);
  EXPECT_EQ(Names(fs, ".dat"), "a.dat;");
  EXPECT_EQ(Names(fs, ".idx"), "b.IDX;");
  EXPECT_TRUE(fs.RenameFile("a.dat", "c.dat"));
  EXPECT_TRUE(fs.FileExists("c.dat"));
  EXPECT_TRUE(fs.DeleteFile("c.dat"));
  // Deleting a file that is already gone returns false.
  EXPECT_FALSE(fs.DeleteFile("c.dat"));
}

TEST(TableFileSystemsTest, DiskFilesAndTemporaryFiles) {
  TempDir dir;
  const std::string folder = dir / "";
  {
    DiskTableFileSystem fs(folder);
    EngineFile* file = fs.OpenFile("t.dat", true, false, false);
    Put(*file, "0123456789");
    // The file is still open, and names are matched without case.
    EXPECT_THROW(fs.OpenFile("T.dat", false, false, false), Exception);
    file->SetPosition(4);
    // A zero-length write at position 4 cuts the file to 4 bytes.
    EXPECT_EQ(file->Write("", 0), 0);  // truncates here
    EXPECT_EQ(file->Size(), 4);
    fs.CloseFile(file);
    EXPECT_EQ(Names(fs, ".dat"), "t;");
    EXPECT_THROW(fs.OpenFile("none.dat", false, false, false), Exception);
  }
  {
    TemporaryTableFileSystem temp(folder);
    EngineFile* file = temp.OpenFile("s.tmp", true, false, false);
    Put(*file, "abc");
    temp.CloseFile(file);
    EXPECT_TRUE(std::filesystem::exists(folder + "s.tmp"));
    // A closed temporary file stays on disk and reopens as the same object at position 0.
    EXPECT_EQ(temp.OpenFile("s.tmp", false, false, false), file);
    EXPECT_EQ(file->Position(), 0);
  }
  // Destroying the temporary file system removes its files; the directory file system's t.dat
  // remains.
  EXPECT_FALSE(std::filesystem::exists(folder + "s.tmp"));
  EXPECT_TRUE(std::filesystem::exists(folder + "t.dat"));
}

TEST(TableFileSystemsTest, ADirectoryFileSystemWorksWithinItsEnv) {
  MemEnv memory;
  ASSERT_TRUE(memory.CreateDirectories("/db").Ok());
  {
    // Every operation goes through memory, so the files appear only in the MemEnv.
    DiskTableFileSystem fs("/db", smDisk, memory);
    EngineFile* file = fs.OpenFile("a.dat", true, false, false);
    Put(*file, "rows");
    fs.CloseFile(file);
    EXPECT_TRUE(fs.FileExists("a.dat"));
    EXPECT_TRUE(fs.RenameFile("a.dat", "b.dat"));
    EXPECT_EQ(Names(fs, ".dat"), "b;");
    EXPECT_EQ(memory.Contents("/db/b.dat"), "rows");
    EXPECT_TRUE(fs.DeleteFile("b.dat"));
    EXPECT_FALSE(memory.Exists("/db/b.dat"));
  }
  {
    TemporaryTableFileSystem temp("/db", memory);
    Put(*temp.OpenFile("s.tmp", true, false, false), "abc");
    EXPECT_EQ(memory.Contents("/db/s.tmp"), "abc");
  }
  EXPECT_FALSE(memory.Exists("/db/s.tmp"));
}

TEST(TableFileSystemsTest, DiskFilePositionsAndWholeReplacement) {
  TempDir dir;
  DiskTableFileSystem fs(dir / "");
  EngineFile* file = fs.OpenFile("r.dat", true, false, false);
  Put(*file, "0123456789");
  // Seek returns the new position: 10 - 3 = 7, then 7 + 1 = 8.
  EXPECT_EQ(file->Seek(-3, SeekOrigin::End), 7);
  EXPECT_EQ(file->Seek(1, SeekOrigin::Current), 8);
  // 8 - 9 = -1 lies before the start, so Seek returns -1 and leaves the position at 8.
  EXPECT_EQ(file->Seek(-9, SeekOrigin::Current), -1);  // before the start: refused, kept
  EXPECT_EQ(file->Position(), 8);
  char two[2];
  file->ReadBuffer(two, 2);
  EXPECT_EQ(std::string(two, 2), "89");

#ifdef _WIN32
  file->Replace("abc", 3);  // Windows tells no file numbers through stat
#else
  struct stat before {};
  ASSERT_EQ(::stat((dir / "r.dat").c_str(), &before), 0);
  file->Replace("abc", 3);
  struct stat after {};
  ASSERT_EQ(::stat((dir / "r.dat").c_str(), &after), 0);
  EXPECT_NE(after.st_ino, before.st_ino);  // a new file took the old one's name
#endif
  // The side file used by Replace is gone once the swap is done.
  EXPECT_FALSE(std::filesystem::exists(dir / "r.dat.new"));
  EXPECT_EQ(file->Position(), 3);
  EXPECT_EQ(file->Size(), 3);
  Put(*file, "xy");  // the file object goes on with the new file, at its end
  EXPECT_EQ(Get(*file), "abcxy");
  fs.CloseFile(file);
}

TEST(TableFileSystemsTest, AReplacementThatCannotBeWrittenLeavesTheOldBytes) {
  MemEnv memory;
  ASSERT_TRUE(memory.CreateDirectories("/db").Ok());
  FaultEnv faults(memory);
  DiskFile file("r.dat", {.role = FileRole::Table, .env = &faults, .directory = "/db/"});
  file.Open(true);
  Put(file, "old");
  // Arms a write failure so the Replace below throws partway.
  faults.FailWriteNumber(1);
  EXPECT_THROW(file.Replace("new bytes", 9), Exception);
  EXPECT_EQ(memory.Contents("/db/r.dat"), "old");
  // The failed Replace leaves neither changed contents nor a side file behind.
  EXPECT_FALSE(memory.Exists("/db/r.dat.new"));
  EXPECT_EQ(Get(file), "old");
  // With the fault spent, the same call replaces the bytes.
  file.Replace("new bytes", 9);
  EXPECT_EQ(memory.Contents("/db/r.dat"), "new bytes");
}

TEST(TableFileSystemsTest, CopyFromAndShortReads) {
  MemoryTableFileSystem fs("mem");
  EngineFile* source = fs.OpenFile("s", true, false, false);
  const std::string bytes(100000, 'x');
  Put(*source, bytes);
  EngineFile* target = fs.OpenFile("t", true, false, false);
  // With 0 as the second argument the whole source is copied, 100000 bytes, although Put left the
  // source positioned at its end.
  EXPECT_EQ(target->CopyFrom(*source, 0), 100000);
  EXPECT_EQ(Get(*target), bytes);
  char buffer[10];
  try {
    // Get left the position at the end, so reading 10 more bytes raises instead of returning
    // fewer.
    target->ReadBuffer(buffer, 10);
    FAIL() << "read past the end";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "TAbstractFile.ReadBuffer - Stream read error");
  }
}

}  // namespace
}  // namespace quillo
