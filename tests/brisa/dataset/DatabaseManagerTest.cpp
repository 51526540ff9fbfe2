/*
 * Tests TBrisaDatabaseManager, which keeps table files for one database key in a store mode: a
 * directory on disk, a container file, or memory. OpenTableFile takes a file name, a mode (0 means
 * the manager's own mode) and flags, where the third flag creates the file and the fifth opens it
 * read-only. A copy opened in memory is filled from the store and written back only by
 * SaveTableFileToStore. Further tests cover how the first dataset sets the mode and read-only
 * state, how databases and datasets connect and disconnect, which database supplies the password,
 * and DatabaseExists for each kind of key.
 */
#include <memory>

#include "AccessTesting.h"
#include "FakeDataset.h"
#include "brisa/container/EngineFile.h"
#include "brisa/dataset/DatabaseManager.h"
#include "brisa/dataset/DatabaseManagerList.h"
#include "brisa/dataset/Session.h"
#include "brisa/dataset/SessionList.h"

namespace quillo::testing {
namespace {

using DatabaseManagerTest = AccessTest;

std::string Contents(EngineFile& file) {
  const int32_t position = file.Position();
  file.SetPosition(0);
  std::string bytes(static_cast<size_t>(file.Size()), '\0');
  file.ReadBuffer(bytes.data(), static_cast<int32_t>(bytes.size()));
  file.SetPosition(position);
  return bytes;
}

// SetSize after the write cuts off any old bytes beyond the new text, so a shorter text fully
// replaces a longer one.
void Overwrite(EngineFile& file, const std::string& bytes) {
  file.SetPosition(0);
  file.WriteBuffer(bytes.data(), static_cast<int32_t>(bytes.size()));
  file.SetSize(static_cast<int32_t>(bytes.size()));
}

// The directory gets one plain file to copy into memory and one to change there and save back.
TEST_F(DatabaseManagerTest, AFileAskedInMemoryIsCopiedFromTheDirectory) {
  WriteWholeFile(dir / "T.dat", "hello");
  WriteWholeFile(dir / "U.dat", "plain");
  FakeDataset table;
  table.SetInMemory(true);
  table.Open(dir / "", "");
  TBrisaDatabaseManager& manager = *table.Manager();
  // The directory follows its first table into memory.
  EXPECT_EQ(manager.StoreMode(), smMemory);
  EXPECT_TRUE(manager.InMemory());

  // Mode smMemory with the fifth flag set opens a read-only copy of the disk file, positioned at
  // its start.
  EngineFile* copy = manager.OpenTableFile("T.dat", smMemory, false, false, true);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->Position(), 0);
  EXPECT_TRUE(copy->ReadOnly());
  EXPECT_EQ(Contents(*copy), "hello");
  manager.CloseTableFile(copy);
  // Memory keeps the copy; the own mode is memory now.
  EXPECT_TRUE(manager.TableFileExists("T.dat", 0));

  // Mode 0 opens U.dat in the manager's own mode, which is now memory, so the disk file keeps
  // "plain" until it is saved.
  EngineFile* changed = manager.OpenTableFile("U.dat", 0, false, false, false);
  Overwrite(*changed, "changed");
  EXPECT_EQ(ReadWholeFile(dir / "U.dat"), "plain");
  changed->SetPosition(3);
  // Saving writes the memory bytes to the directory and keeps the open file's position at 3.
  manager.SaveTableFileToStore("U.dat");
  EXPECT_EQ(ReadWholeFile(dir / "U.dat"), "changed");
  EXPECT_EQ(changed->Position(), 3);
  manager.CloseTableFile(changed);

  // Nothing to copy: the error passes and no empty file is left in memory.
  EXPECT_THROW(manager.OpenTableFile("Missing.dat", smMemory, false, false, false), Exception);
  EXPECT_FALSE(manager.TableFileExists("Missing.dat", smMemory));
  // Created in memory: nothing is copied.
  EngineFile* fresh = manager.OpenTableFile("T2.dat", smMemory, true, false, false);
  EXPECT_EQ(fresh->Size(), 0);
  // Saving a name that has no file in memory creates nothing on disk.
  manager.SaveTableFileToStore("Nothing.dat");
  EXPECT_FALSE(FileExists(dir / "Nothing.dat"));
}

// A container opened by file name takes smContainer as its own mode.
TEST_F(DatabaseManagerTest, TableFilesOfAContainer) {
  FakeDataset table;
  table.Open("", MakeContainer("c.bsfs"));
  TBrisaDatabaseManager& manager = *table.Manager();
  EXPECT_EQ(manager.StoreMode(), smContainer);
  EngineFile* file = manager.OpenTableFile("A.dat", 0, true, false, false);
  ASSERT_NE(file, nullptr);
  Overwrite(*file, "stored");
  manager.CloseTableFile(file);
  // File names in a container match in any letter case ("a.DAT" finds "A.dat").
  EXPECT_TRUE(manager.TableFileExists("a.DAT", 0));
  // A file written to the container has no copy in memory until one is opened there.
  EXPECT_FALSE(manager.TableFileExists("A.dat", smMemory));

  // The memory copy starts with the container's bytes. Changes to it reach the container only
  // through SaveTableFileToStore.
  EngineFile* copy = manager.OpenTableFile("A.dat", smMemory, false, false, false);
  EXPECT_EQ(Contents(*copy), "stored");
  Overwrite(*copy, "in memory");
  manager.SaveTableFileToStore("A.dat");
  EngineFile* back = manager.OpenTableFile("A.dat", 0, false, false, true);
  EXPECT_EQ(Contents(*back), "in memory");
  manager.CloseTableFile(back);

  EXPECT_TRUE(manager.DeleteTableFile("A.dat", 0));
  EXPECT_FALSE(manager.TableFileExists("A.dat", 0));
  // No file system for an unknown mode.
  EXPECT_EQ(manager.OpenTableFile("A.dat", 9, true, false, false), nullptr);
  EXPECT_FALSE(manager.TableFileExists("A.dat", 9));
  EXPECT_FALSE(manager.DeleteTableFile("A.dat", 9));
}

// For an in-memory container, memory and container are one file system. Saving therefore moves
// nothing, and the container path never appears on disk.
TEST_F(DatabaseManagerTest, AnInMemoryContainerIsItsOwnMemoryStore) {
  const std::string path = dir / "m.bsfs";
  auto database = std::make_unique<TBrisaDatabase>();
  database->SetDatabaseName("M");
  database->SetDatabaseFileName(path);
  database->SetInMemory(true);
  database->Open();
  TBrisaDatabaseManager& manager = *database->DatabaseManager();
  EXPECT_TRUE(manager.DatabaseExists());
  EXPECT_NE(manager.GetFileSystem(smContainer), nullptr);
  EXPECT_EQ(manager.GetFileSystem(smMemory), manager.GetFileSystem(smContainer));
  EngineFile* file = manager.OpenTableFile("A.dat", smMemory, true, false, false);
  Overwrite(*file, "kept");
  manager.CloseTableFile(file);
  manager.SaveTableFileToStore("A.dat");
  EXPECT_TRUE(manager.TableFileExists("A.dat", smContainer));
  EXPECT_FALSE(FileExists(path));
}

TEST_F(DatabaseManagerTest, FirstDatasetRules) {
  // The in-memory database stays in memory whatever its tables say.
  FakeDataset onMemory;
  // The name "MEMORY" gives an smMemory manager even though the dataset itself is not set in
  // memory.
  onMemory.Open("MEMORY", "");
  EXPECT_EQ(onMemory.Manager()->StoreMode(), smMemory);
  // A directory stays on disk for a table on disk; a read-only first table
  // makes the manager read-only, and the manager the tables after it.
  FakeDataset first, second;
  first.SetReadOnly(true);
  // The first dataset opened on the directory decides the mode (disk) and, being read-only, makes
  // the manager read-only.
  first.Open(dir / "", "");
  EXPECT_EQ(first.Manager()->StoreMode(), smDisk);
  EXPECT_TRUE(first.Manager()->ReadOnly());
  second.Open(dir / "", "");
  // The second dataset did not ask to be read-only but inherits it from the manager.
  EXPECT_TRUE(second.ReadOnly());
}

// The dataset opened by name and the one opened by path resolve to one manager, which counts two
// databases and two datasets.
TEST_F(DatabaseManagerTest, DisconnectingADatabaseClosesOnlyItsDatasets) {
  const std::string path = MakeContainer("d.bsfs");
  auto named = std::make_unique<TBrisaDatabase>();
  named->SetDatabaseName("Named");
  named->SetDatabaseFileName(path);
  named->Open();
  FakeDataset onNamed, onFile;
  onNamed.Open("Named", "");
  onFile.Open("", path);
  TBrisaDatabaseManager* manager = onNamed.Manager();
  EXPECT_EQ(onFile.Manager(), manager);
  EXPECT_EQ(manager->Databases().size(), 2u);
  EXPECT_EQ(manager->Datasets().size(), 2u);
  // Closing "Named" closes only the dataset that came through it.
  named->Close();
  EXPECT_FALSE(onNamed.Active());
  EXPECT_TRUE(onFile.Active());
  EXPECT_EQ(manager->Datasets().size(), 1u);
  // The manager goes with the last database and dataset.
  onFile.Database()->SetKeepConnection(false);
  onFile.Close();
  EXPECT_EQ(BrisaEngine().DatabaseManagers().Count(), 0u);
}

// A temporary database opened by path on the same container shares the named database's manager.
TEST_F(DatabaseManagerTest, OnlyANamedDatabaseSuppliesThePassword) {
  const std::string path = MakeContainer("p.bsfs", "pw");
  auto named = std::make_unique<TBrisaDatabase>();
  named->SetDatabaseName("Named");
  named->SetDatabaseFileName(path);
  named->SetPassword("pw");
  named->Open();
  TBrisaDatabase* temporary = Sessions().DefaultSession().OpenDatabase("", path, nullptr);
  TBrisaDatabaseManager* manager = temporary->DatabaseManager();
  EXPECT_EQ(manager, named->DatabaseManager());
  EXPECT_EQ(manager->GetPassword(), "pw");
  named->Close();
  // The temporary database supplies no password, so the manager's password is empty once "Named"
  // is gone.
  EXPECT_EQ(manager->GetPassword(), "");
  // A database named by the key supplies it too.
  auto byName = std::make_unique<TBrisaDatabase>();
  // A database whose name is the manager key (the file path) supplies its password when it
  // connects.
  byName->SetDatabaseName(path);
  byName->SetPassword("other");
  // The test holds the engine's manager lock around these direct ConnectDatabase and
  // DisconnectDatabase calls.
  std::lock_guard<std::recursive_mutex> guard(BrisaEngine().DatabaseManagerLock());
  manager->ConnectDatabase(*byName);
  EXPECT_EQ(manager->GetPassword(), "other");
  manager->DisconnectDatabase(*byName);
}

TEST_F(DatabaseManagerTest, DatabaseExists) {
  TDatabaseManagerList& list = BrisaEngine().DatabaseManagers();
  TBrisaDatabase onDisk, inMemory;
  inMemory.SetInMemory(true);
  // mem.bsfs is made with the last argument set to true; the inMemory database below finds it,
  // while nomem.bsfs was never made.
  ASSERT_TRUE(FileSystems().CreateSingleFileDatabase(dir / "mem.bsfs", "", 1, true));
  struct Case {
    std::string key;
    int32_t storeMode;
    bool singleFile;
    const TBrisaDatabase& database;
    bool exists;
  };
  // The key "" (the working directory) and "MEMORY" both exist. A directory or container key
  // exists only if that path is there.
  const Case cases[] = {
      {MakeContainer("e.bsfs"), smContainer, true, onDisk, true},
      {dir / "missing.bsfs", smContainer, true, onDisk, false},
      {dir / "mem.bsfs", smContainer, true, inMemory, true},
      {dir / "nomem.bsfs", smContainer, true, inMemory, false},
      {dir / "", smDisk, false, onDisk, true},
      {dir / "missing/", smDisk, false, onDisk, false},
      {"", smDisk, false, onDisk, true},
      {"MEMORY", smMemory, false, inMemory, true},
  };
  for (const Case& c : cases) {
    // Each manager is built straight from the list, key, mode and database, without opening
    // anything.
    TBrisaDatabaseManager manager(list, c.key, c.storeMode, c.singleFile, c.database);
    EXPECT_EQ(manager.DatabaseExists(), c.exists) << c.key;
  }
}

// CreateDatabase is refused while the manager has a connected dataset.
TEST_F(DatabaseManagerTest, CreateDatabaseRefusesWhileDatasetsAreConnected) {
  FakeDataset table;
  table.Open("", MakeContainer("x.bsfs"));
  EXPECT_EQ(MessageOf([&] { table.Manager()->CreateDatabase(*table.Database()); }),
            "TBrisaDatabaseManager.CreateDatabase - Some datasets are connected.");
}

}  // namespace
}  // namespace quillo::testing
