/*
 * Tests how TBrisaDatabase opens and shares connections. A database name that is a path opens a
 * directory, "memory" in any case opens the in-memory database, and otherwise the file name is a
 * container, which is created when missing. Database names and file paths are matched in any
 * letter case, and one key shares one TBrisaDatabaseManager across databases and sessions.
 * Sessions can open temporary databases, which are reference counted and kept or dropped according
 * to the keep-connection settings. A failed open leaves no connection, no temporary database and
 * no manager. Read-only state passes from a database or an unwritable file to the manager and from
 * the manager to later databases and datasets.
 */
#include <filesystem>
#include <memory>

#include "AccessTesting.h"
#include "FakeDataset.h"
#include "brisa/container/PageFile.h"
#include "brisa/dataset/Database.h"
#include "brisa/dataset/DatabaseManager.h"
#include "brisa/dataset/DatabaseManagerList.h"
#include "brisa/dataset/Session.h"
#include "brisa/dataset/SessionList.h"

namespace quillo::testing {
namespace {

using DatabaseTest = AccessTest;

// A file that is not a container and a wrong or missing password both produce this one message.
constexpr const char* kInvalidContainer =
    "TBrisaDatabase.Open - Invalid password or corrupted database file.";

// A count of 0 after a failure shows that the attempt registered no manager.
size_t ManagerCount() {
  return BrisaEngine().DatabaseManagers().Count();
}

// A database named "db" with the given location, in the default session.
std::unique_ptr<TBrisaDatabase> MakeDatabase(const std::string& name, const std::string& fileName,
                                             const std::string& sessionName = "") {
  auto database = std::make_unique<TBrisaDatabase>();
  // The component name "db" is the prefix of several expected messages, such as "db: Database name
  // missing".
  database->SetName("db");
  database->SetDatabaseName(name);
  database->SetDatabaseFileName(fileName);
  database->SetSessionName(sessionName);
  return database;
}

TEST_F(DatabaseTest, OpenReportsTheFirstFaultOnItsRoad) {
  const std::string container = MakeContainer("plain.bsfs");
  const std::string secret = MakeContainer("secret.bsfs", "pass");
  WriteWholeFile(dir / "host.exe", std::string(5000, 'x'));
  std::filesystem::create_directory(dir / "sub.bsfs");
  struct Case {
    const char* what;
    std::string name, fileName, sessionName, password;
    std::string message;
  };
  // The cases follow the open steps. The name is checked before the session ("nope" only fails in
  // the second case). Next come the directory, the container's directory, and whether the file can
  // be made, then the container format and the password. "C:\\Shows" is taken as a directory even
  // though a container file name is set.
  const Case cases[] = {
      {"no name, no session", "", container, "nope", "",
       "db: Database name missing - Native error: 01081"},
      {"no such session", "D", container, "nope", "",
       "Invalid session name 'nope' - Native error: 01072"},
      {"missing directory", dir / "none/", "", "", "",
       "TBrisaDatabase.Open - Directory \"" + (dir / "none/") + "\" doesn't exist."},
      {"drive path", "C:\\Shows", container, "", "",
       "TBrisaDatabase.Open - Directory \"C:\\Shows\" doesn't exist."},
      {"file in a missing directory", "D", dir / "none/x.bsfs", "", "",
       "TBrisaDatabaseManager.CreateDatabase - Cannot create database file \"" +
           (dir / "none/x.bsfs") + "\" as the directory \"" + (dir / "none/") +
           "\" does not exist"},
      {"file cannot be made", "D", dir / "sub.bsfs", "", "",
       "TBrisaDatabaseManager.CreateDatabase - Cannot create database file \"" +
           (dir / "sub.bsfs") + "\""},
      {"host without a container", "D", dir / "host.exe", "", "", kInvalidContainer},
      {"wrong password", "D", secret, "", "wrong", kInvalidContainer},
      {"no password", "D", secret, "", "", kInvalidContainer},
  };
  // Every failure must leave the database disconnected and the engine with no manager.
  for (const Case& c : cases) {
    auto database = MakeDatabase(c.name, c.fileName, c.sessionName);
    database->SetPassword(c.password);
    EXPECT_EQ(MessageOf([&] { database->Open(); }), c.message) << c.what;
    EXPECT_FALSE(database->Connected()) << c.what;
    EXPECT_EQ(ManagerCount(), 0u) << c.what;
  }
  // Only the right password opens the encrypted container, and the database keeps that password.
  auto right = MakeDatabase("D", secret);
  right->SetPassword("pass");
  right->Open();
  EXPECT_TRUE(right->Encrypted());
  EXPECT_EQ(right->Password(), "pass");
}

TEST_F(DatabaseTest, TemporaryDatabasesFollowTheSameRoadAndVanishOnFailure) {
  TBrisaSession& session = Sessions().DefaultSession();
  WriteWholeFile(dir / "host.exe", std::string(5000, 'x'));
  // Sessions open temporary databases through the same checks and give the same messages.
  EXPECT_EQ(MessageOf([&] { session.OpenDatabase("", dir / "host.exe", nullptr); }),
            kInvalidContainer);
  EXPECT_EQ(MessageOf([&] { session.OpenDatabase(dir / "none/", "", nullptr); }),
            "TBrisaDatabase.Open - Directory \"" + (dir / "none/") + "\" doesn't exist.");
  // A failed temporary database is removed from both lists of the session.
  EXPECT_TRUE(session.Databases().empty());
  EXPECT_TRUE(session.Components().empty());
  // A session without a name cannot serve one.
  TBrisaSession unnamed;
  EXPECT_EQ(MessageOf([&] { unnamed.OpenDatabase("", dir / "host.exe", nullptr); }),
            "Session name missing - Native error: 01076");
}

// A container that does not exist is created encrypted with the given password, so a later
// database without it cannot open the file.
TEST_F(DatabaseTest, AMissingContainerIsCreatedWithThePassword) {
  const std::string path = dir / "new.bsfs";
  auto database = MakeDatabase("D", path);
  database->SetPassword("pass");
  database->Open();
  EXPECT_TRUE(database->Connected());
  EXPECT_TRUE(IsContainerEncrypted(path));
  EXPECT_TRUE(database->Encrypted());
  database->Close();
  auto stranger = MakeDatabase("E", path);
  EXPECT_EQ(MessageOf([&] { stranger->Open(); }), kInvalidContainer);
  // A password given for a plain container is dropped.
  auto plain = MakeDatabase("F", MakeContainer("plain.bsfs"));
  plain->SetPassword("unused");
  plain->Open();
  EXPECT_FALSE(plain->Encrypted());
  EXPECT_TRUE(plain->Password().empty());
}

// CreateDatabase only makes the file: it needs a file name, registers no manager, and is refused
// while the database is connected.
TEST_F(DatabaseTest, CreateDatabaseChecks) {
  auto database = MakeDatabase("D", "");
  EXPECT_EQ(MessageOf([&] { database->CreateDatabase(); }), "DatabaseFileName property is blank.");
  database->SetDatabaseFileName(dir / "c.bsfs");
  database->CreateDatabase();
  EXPECT_TRUE(FileExists(dir / "c.bsfs"));
  EXPECT_EQ(ManagerCount(), 0u);
  database->Open();
  EXPECT_EQ(MessageOf([&] { database->CreateDatabase(); }),
            "CreateDatabase error. Database is connected.");
}

TEST_F(DatabaseTest, OneFileSharesOneTemporaryDatabaseAndOneManager) {
  const std::string path = MakeContainer("Show.bsfs");
  TBrisaSession& session = Sessions().DefaultSession();
  // The second open by the same path returns the same temporary database and raises its reference
  // count to 2.
  TBrisaDatabase* first = session.OpenDatabase("", path, nullptr);
  TBrisaDatabase* second = session.OpenDatabase("", path, nullptr);
  EXPECT_EQ(first, second);
  EXPECT_EQ(first->ReferenceCount(), 2);
  EXPECT_EQ(ManagerCount(), 1u);
  TBrisaDatabaseManager* manager = first->DatabaseManager();
  // Keep.dat is written so the later check can show the container was not replaced.
  manager->CloseTableFile(manager->OpenTableFile("Keep.dat", 0, true, false, false));
  // The same path in other letter case, from another session: the same
  // manager, and the open container is neither made again nor doubled.
  auto work = std::make_unique<TBrisaSession>();
  work->SetSessionName("Work");
  // "SHOW.BSFS" from another session matches the existing key in any case, so it joins the same
  // manager.
  auto other = MakeDatabase("Other", dir / "SHOW.BSFS", "Work");
  other->Open();
  EXPECT_EQ(other->DatabaseManager(), first->DatabaseManager());
  EXPECT_EQ(ManagerCount(), 1u);
#ifndef _WIN32  // Windows finds a file by any letter case
  // On case-sensitive file systems this shows no second file was created under the other spelling.
  EXPECT_FALSE(std::filesystem::exists(dir / "SHOW.BSFS"));
#endif
  EXPECT_TRUE(manager->TableFileExists("Keep.dat", 0));
}

TEST_F(DatabaseTest, KeepConnectionDecidesWhetherTheLastUserClosesTheDatabase) {
  const std::string path = MakeContainer("k.bsfs");
  TBrisaSession& session = Sessions().DefaultSession();
  // By default, closing the last user of a temporary database leaves it connected with its
  // container still registered.
  TBrisaDatabase* kept = session.OpenDatabase("", path, nullptr);
  session.CloseDatabase(kept);
  EXPECT_TRUE(kept->Connected());
  EXPECT_TRUE(FileSystems().IsRegistered(path, smContainer));
  // Turning keep-connections off and deactivating the session closes the database and unregisters
  // the container.
  session.SetKeepConnections(false);
  session.SetActive(false);
  EXPECT_FALSE(FileSystems().IsRegistered(path, smContainer));
  TBrisaDatabase* dropped = session.OpenDatabase("", path, nullptr);
  // A temporary database opened afterwards inherits the session's setting, so its own close
  // removes it and the manager.
  EXPECT_FALSE(dropped->KeepConnection());
  session.CloseDatabase(dropped);
  EXPECT_TRUE(session.Databases().empty());
  EXPECT_EQ(ManagerCount(), 0u);
  EXPECT_FALSE(FileSystems().IsRegistered(path, smContainer));
}

TEST_F(DatabaseTest, InMemoryDatabaseByNameInAnyCase) {
  TBrisaSession& session = Sessions().DefaultSession();
  // "memory" in any case names the in-memory database, and the key keeps the spelling of the first
  // open.
  TBrisaDatabase* database = session.OpenDatabase("memory", "", nullptr);
  EXPECT_TRUE(database->InMemory());
  TBrisaDatabaseManager* manager = database->DatabaseManager();
  EXPECT_EQ(manager->StoreMode(), smMemory);
  EXPECT_EQ(manager->Key(), "memory");
  EXPECT_EQ(session.OpenDatabase("MEMORY", "", nullptr), database);
  // Another database of that name on the same manager must be in memory too.
  auto work = std::make_unique<TBrisaSession>();
  work->SetSessionName("Work");
  // Joining the in-memory manager is refused unless the database is also set in memory.
  auto onDisk = MakeDatabase("Memory", "", "Work");
  EXPECT_EQ(MessageOf([&] { onDisk->Open(); }),
            "TBrisaDatabaseManager.ConnectDatabase - database is already open with other "
            "in-memory mode value.");
  EXPECT_FALSE(onDisk->Connected());
  onDisk->SetInMemory(true);
  onDisk->Open();
  EXPECT_EQ(onDisk->DatabaseManager(), manager);
}

// A path as the database name opens a directory manager in disk mode, not a single-file one.
TEST_F(DatabaseTest, DirectoriesByPathAndTheWorkingDirectoryByNoName) {
  auto directory = MakeDatabase(dir / "", "");
  directory->Open();
  EXPECT_EQ(directory->Directory(), dir / "");
  EXPECT_EQ(directory->DatabaseManager()->StoreMode(), smDisk);
  EXPECT_FALSE(directory->DatabaseManager()->SingleFile());
  // Neither name nor file: the working directory, never shared (its key is empty).
  TBrisaSession& session = Sessions().DefaultSession();
  // No name and no file means the working directory. Its key is empty, so each session gets a
  // manager of its own.
  TBrisaDatabase* here = session.OpenDatabase("", "", nullptr);
  EXPECT_EQ(here->DatabaseManager()->Key(), "");
  auto again = std::make_unique<TBrisaSession>();
  again->SetSessionName("Again");
  TBrisaDatabase* there = again->OpenDatabase("", "", nullptr);
  EXPECT_NE(there->DatabaseManager(), here->DatabaseManager());
  // A name that is not a path, with a file name: the container.
  auto named = MakeDatabase("Shows", MakeContainer("n.bsfs"));
  named->Open();
  EXPECT_TRUE(named->Directory().empty());
  EXPECT_TRUE(named->DatabaseManager()->SingleFile());
}

TEST_F(DatabaseTest, AContainerThatCannotBeWrittenMakesEverythingReadOnly) {
  const std::string path = MakeContainer("ro.bsfs");
  // With only read permission on the file, the manager, the database and the dataset all come out
  // read-only.
  std::filesystem::permissions(path, std::filesystem::perms::owner_read);
  FakeDataset dataset;
  dataset.Open("", path);
  TBrisaDatabase* database = dataset.Database();
  EXPECT_TRUE(database->DatabaseManager()->ReadOnly());
  EXPECT_TRUE(database->ReadOnly());
  EXPECT_TRUE(dataset.ReadOnly());
  // A later database on the same file is read-only too.
  auto later = MakeDatabase("Later", path);
  later->Open();
  EXPECT_TRUE(later->ReadOnly());
}

// A database opened read-only makes its manager read-only, and a dataset opened through it
// inherits that.
TEST_F(DatabaseTest, AReadOnlyDatabaseMakesItsManagerAndDatasetsReadOnly) {
  const std::string path = MakeContainer("w.bsfs");
  auto database = MakeDatabase("D", path);
  database->SetReadOnly(true);
  database->Open();
  EXPECT_TRUE(database->DatabaseManager()->ReadOnly());
  FakeDataset dataset;
  dataset.Open("D", "");
  EXPECT_EQ(dataset.Database(), database.get());
  EXPECT_TRUE(dataset.ReadOnly());
}

// Both datasets count as references ("d" finds "D" in any case). Close closes each dataset once,
// drops every reference, removes the manager and unregisters the container.
TEST_F(DatabaseTest, CloseClosesTheDatasetsAndLetsGoOfTheManager) {
  const std::string path = MakeContainer("c.bsfs");
  auto database = MakeDatabase("D", path);
  database->Open();
  FakeDataset first, second;
  first.Open("D", "");
  second.Open("d", "");
  EXPECT_EQ(database->ReferenceCount(), 2);
  EXPECT_EQ(database->Datasets().size(), 2u);
  database->Close();
  EXPECT_FALSE(first.Active());
  EXPECT_FALSE(second.Active());
  EXPECT_EQ(first.closeCount, 1);
  EXPECT_TRUE(database->Datasets().empty());
  EXPECT_EQ(database->ReferenceCount(), 0);
  EXPECT_EQ(ManagerCount(), 0u);
  EXPECT_FALSE(FileSystems().IsRegistered(path, smContainer));
}

// The database name, session name and in-memory mode are refused while the database is open.
TEST_F(DatabaseTest, PropertiesOfAnOpenDatabase) {
  auto database = MakeDatabase("D", MakeContainer("p.bsfs"));
  database->Open();
  const std::string refused =
      "db: Cannot perform this operation on an open database - Native error: 01080";
  EXPECT_EQ(MessageOf([&] { database->SetDatabaseName("E"); }), refused);
  EXPECT_EQ(MessageOf([&] { database->SetSessionName("S"); }), refused);
  EXPECT_EQ(MessageOf([&] { database->SetInMemory(true); }), refused);
  // A new file name is not refused; the database disconnects instead, and the next Open creates
  // q.bsfs.
  database->SetDatabaseFileName(dir / "q.bsfs");
  EXPECT_FALSE(database->Connected());
  database->Open();
  EXPECT_TRUE(FileExists(dir / "q.bsfs"));
  // With no dataset using the database, clearing KeepConnection disconnects it. SetConnected(true)
  // reconnects it.
  database->SetKeepConnection(false);
  EXPECT_FALSE(database->Connected());
  database->SetConnected(true);
  EXPECT_TRUE(database->Connected());
}

// Encrypted reads the file without connecting. A missing file or a file that is not a container
// gives false.
TEST_F(DatabaseTest, EncryptedWithoutAConnection) {
  EXPECT_TRUE(MakeDatabase("D", MakeContainer("e.bsfs", "pw"))->Encrypted());
  EXPECT_FALSE(MakeDatabase("D", MakeContainer("p.bsfs"))->Encrypted());
  EXPECT_FALSE(MakeDatabase("D", dir / "missing.bsfs")->Encrypted());
  WriteWholeFile(dir / "junk", "junk");
  EXPECT_FALSE(MakeDatabase("D", dir / "junk")->Encrypted());
}

// Database names are unique in a session in any case, so "shows" is refused while "Shows" is open.
TEST_F(DatabaseTest, DatabaseNamesAreUniqueInASession) {
  const std::string path = MakeContainer("u.bsfs");
  auto first = MakeDatabase("Shows", path);
  first->Open();
  auto second = MakeDatabase("shows", path);
  second->SetName("db2");
  EXPECT_EQ(MessageOf([&] { second->Open(); }),
            "db2: Cannot perform this operation on an open database - Native error: 01080");
  // Unless both share their handle: then the second takes over the manager,
  // which stays while either uses it.
  first->SetHandleShared(true);
  second->SetHandleShared(true);
  second->Open();
  EXPECT_EQ(second->DatabaseManager(), first->DatabaseManager());
  first->Close();
  EXPECT_EQ(ManagerCount(), 1u);
  EXPECT_TRUE(second->DatabaseManager()->DatabaseExists());
  second->Close();
  EXPECT_EQ(ManagerCount(), 0u);
}

TEST_F(DatabaseTest, AnUnusedTemporaryDatabaseGivesWayToANamedOne) {
  const std::string path = MakeContainer("t.bsfs");
  TBrisaSession& session = Sessions().DefaultSession();
  // A temporary database holding the name "Shows" blocks a named "SHOWS" while it is in use.
  TBrisaDatabase* temporary = session.OpenDatabase("Shows", path, nullptr);
  auto named = MakeDatabase("SHOWS", path);
  EXPECT_EQ(MessageOf([&] { named->Open(); }),
            "db: Cannot perform this operation on an open database - Native error: 01080");
  // After the temporary database is closed, the named one opens and is the only database left in
  // the session.
  session.CloseDatabase(temporary);
  named->Open();
  EXPECT_EQ(session.Databases().size(), 1u);
  EXPECT_EQ(session.FindDatabase("shows", "", nullptr), named.get());
}

TEST_F(DatabaseTest, FindDatabaseByOwnerNameAndFile) {
  TComponent form;
  const std::string path = MakeContainer("f.bsfs");
  auto* shared = new TBrisaDatabase(&form);
  shared->SetDatabaseName("Shows");
  shared->SetDatabaseFileName(path);
  shared->SetHandleShared(true);
  shared->Open();
  TBrisaSession& session = Sessions().DefaultSession();
  // FindDatabase matches the name in any case, with the owner given or with nullptr.
  EXPECT_EQ(session.FindDatabase("SHOWS", "", &form), shared);
  EXPECT_EQ(session.FindDatabase("Shows", "", nullptr), shared);
  EXPECT_EQ(session.FindDatabase("Other", "", &form), nullptr);
  // A database that lost its name is not temporary: it is never found.
  auto renamed = MakeDatabase("X", path);
  renamed->Open();
  renamed->Close();
  // A database left without a name is not reused by an open by path: a new temporary database is
  // made, giving three databases in the session.
  renamed->SetDatabaseName("");
  TBrisaDatabase* byFile = session.OpenDatabase("", path, nullptr);
  EXPECT_NE(byFile, renamed.get());
  EXPECT_EQ(session.Databases().size(), 3u);
  EXPECT_EQ(session.FindDatabase("", path, nullptr), byFile);
  // The file name must match the whole path; an extra character finds nothing.
  EXPECT_EQ(session.FindDatabase("", path + "x", nullptr), nullptr);
}

}  // namespace
}  // namespace quillo::testing
