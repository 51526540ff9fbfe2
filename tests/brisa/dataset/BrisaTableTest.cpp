/*
 * Tests for TBrisaTable opening tables from a container file, a directory or memory, built on the
 * AccessTest fixture and its helpers (`dir`, MakeShowContainer, MakeShowDirectory, MessageOf).
 * Each test sets the table's properties (database file or name, table name, password, index,
 * salvage), calls Open, and then checks Active, the Database and DataManager objects and the
 * global DataManagers() count. Error cases compare the exact text that Open throws, which
 * MessageOf captures, or "" when nothing is thrown. They also check that a failed Open leaves the
 * table inactive with no database and no registered data manager.
 */
#include <clocale>
#include <filesystem>
#include <memory>

#include "AccessTesting.h"
#include "brisa/dataset/BrisaTable.h"
#include "brisa/dataset/Database.h"
#include "brisa/dataset/DatabaseManagerList.h"
#include "brisa/dataset/Session.h"
#include "brisa/dataset/SessionList.h"
#include "brisa/dataset/TableOpenError.h"
#include "brisa/tables/DataManager.h"
#include "brisa/tables/DataManagerList.h"
#include "brisa/tables/FieldTypes.h"

namespace quillo::testing {
namespace {

using BrisaTableTest = AccessTest;

// The show container's "Data" table has 6 records and 4 fields. Naming only a file gives a
// temporary database on the default session.
TEST_F(BrisaTableTest, ThePlayersTableOpensFromAContainerFile) {
  const std::string container = MakeShowContainer("show.bsfs");
  TBrisaTable table;
  table.SetDatabaseFileName(container);
  table.SetTableName("Data");
  table.Open();
  ASSERT_TRUE(table.Active());
  EXPECT_EQ(table.DataManager()->State().tableHeader.RecordCount, 6);
  EXPECT_EQ(table.DataManager()->State().fieldHeaders.size(), 4u);
  EXPECT_TRUE(table.Database()->Temporary());
  EXPECT_EQ(table.Database()->Session(), &Sessions().DefaultSession());
  table.Close();
  EXPECT_FALSE(table.Active());
  // Closing the only table on the file unregisters its data manager, so the count returns to zero.
  EXPECT_EQ(DataManagers().Count(), 0u);
}

// Each case fails at a different step of Open: session, directory, container format or password,
// table name, index name, and a container file that does not exist yet.
TEST_F(BrisaTableTest, EachFailureOnTheRoadOfOpenHasItsMessage) {
  const std::string container = MakeShowContainer("show.bsfs");
  const std::string locked = MakeContainer("locked.bsfs", "pw");
  const std::string host = dir / "host.exe";
  // A file of 5000 identical bytes is not a container. Open reports it with the same message as a
  // container locked by a password that was not given.
  WriteWholeFile(host, std::string(5000, 'M'));
  struct Case {
    std::string sessionName, databaseName, databaseFileName, tableName, password, indexName;
    std::string message;
  } cases[] = {
      {"nope", "", container, "Data", "", "", "Invalid session name 'nope' - Native error: 01072"},
      {"", dir / "missing/", "", "Data", "", "",
       "TBrisaDatabase.Open - Directory \"" + dir / "missing/" + "\" doesn't exist."},
      {"", "", host, "Data", "", "",
       "TBrisaDatabase.Open - Invalid password or corrupted database file."},
      {"", "", locked, "Data", "", "",
       "TBrisaDatabase.Open - Invalid password or corrupted database file."},
      {"", "", container, "Nothing", "", "",
       "TBrisaDataset.OpenTable - table \"Nothing\" does not exist."},
      {"", "", container, "Data", "", "NoSuchIndex",
       "TBrisaDataSet.InternalOpen - Invalid index name 'NoSuchIndex'"},
      {"", "", dir / "new.bsfs", "Data", "", "",
       "TBrisaDataset.OpenTable - table \"Data\" does not exist."},
  };
  for (const Case& c : cases) {
    TBrisaTable table;
    table.SetSessionName(c.sessionName);
    table.SetDatabaseName(c.databaseName);
    // SetDatabaseFileName clears DatabaseName (see PropertiesFollowTheirRules), so it is called
    // only when a case names a file; the directory case keeps its name.
    if (!c.databaseFileName.empty()) table.SetDatabaseFileName(c.databaseFileName);
    table.SetTableName(c.tableName);
    table.SetIndexName(c.indexName);
    EXPECT_EQ(MessageOf([&] { table.Open(); }), c.message);
    EXPECT_FALSE(table.Active());
    EXPECT_EQ(table.Database(), nullptr);
    // Streaming the message ties a leaked data manager to the case that leaked it.
    EXPECT_EQ(DataManagers().Count(), 0u) << c.message;
  }
  // A missing container file was made on the way: an empty one.
  EXPECT_TRUE(FileExists(dir / "new.bsfs"));
}

// The table is created encrypted with password "right" and has no records, so its password cannot
// yet be checked against stored data.
TEST_F(BrisaTableTest, EncryptedTablesNeedTheirPassword) {
  const std::string show = MakeShowDirectory();
  {
    TBrisaTable maker;
    maker.SetDatabaseName(show);
    maker.SetTableName("Secret");
    maker.SetEncrypted(true);
    maker.SetPassword("right");
    maker.CreateTable({{"Name", ftString, 10, false}});
  }
  for (const char* password : {"", "wrong", "right"}) {
    TBrisaTable table;
    table.SetDatabaseName(show);
    table.SetTableName("Secret");
    table.SetPassword(password);
    // No records yet: any password that is not empty is taken.
    EXPECT_EQ(MessageOf([&] { table.Open(); }),
              *password ? "" : "TBrisaDataset.OpenTable - invalid password.");
    // Only the empty password fails; "wrong" opens as well as "right".
    EXPECT_EQ(table.Active(), *password != '\0');
    // When the table is open it must report Encrypted; a closed table passes trivially.
    EXPECT_TRUE(table.Encrypted() || !table.Active());
  }
}

// An encrypted table whose first and third records were damaged: the
// right password still opens it in salvage mode, which fetches every
// record and names the damaged ones; a wrong password still fails, and
// without salvage the first damaged record stops the read.
TEST_F(BrisaTableTest, SalvageFetchesDamagedRecordsAndSaysWhy) {
  const std::string show = MakeShowDirectory();
  int64_t damaged[2] = {};
  {
    TBrisaTable maker;
    maker.SetDatabaseName(show);
    maker.SetTableName("Secret");
    maker.SetEncrypted(true);
    maker.SetPassword("right");
    maker.CreateTable({{"Name", ftString, 10, false}});
    maker.Open();
    for (const char* name : {"a", "b", "c", "d"}) {
      maker.Append();
      maker.FieldByName("Name").SetAsString(name);
      maker.Post();
    }
    // A byte of each record's enciphered value.
    for (int i = 0; i < 2; ++i) damaged[i] = maker.DataManager()->State().SlotOffset(i * 2) + 3;
  }
  std::string data = ReadWholeFile(show + "Secret.dat");
  // XOR with 0x40 flips a single bit in each chosen byte of the file image.
  for (const int64_t at : damaged) data[static_cast<size_t>(at)] ^= 0x40;
  WriteWholeFile(show + "Secret.dat", data);

  // Opens read-only with the given password and salvage flag, and returns the message Open threw,
  // or "" on success.
  const auto open = [&](TBrisaTable& table, const char* password, bool salvage) {
    table.SetDatabaseName(show);
    table.SetTableName("Secret");
    table.SetReadOnly(true);
    table.SetPassword(password);
    table.SetSalvage(salvage);
    return MessageOf([&] { table.Open(); });
  };
  {
    TBrisaTable table;
    // Salvage does not bypass the password check.
    EXPECT_EQ(open(table, "wrong", true), "TBrisaDataset.OpenTable - invalid password.");
  }
  {
    TBrisaTable table;
    // Without salvage, reading the damaged records stops the open with the record's CRC error.
    EXPECT_EQ(open(table, "right", false),
              "Error in TBrisaDataManager.ChangeBufferEncryption - crc calc error, decoding 2");
  }
  TBrisaTable table;
  ASSERT_EQ(open(table, "right", true), "");
  std::vector<std::string> seen;
  // A damaged record yields its RecordDamage text in place of its Name, so the damaged slots 0 and
  // 2 show the CRC message.
  for (table.First(); !table.Eof(); table.Next())
    seen.push_back(table.RecordDamage().empty() ? table.FieldByName("Name").AsString()
                                                : table.RecordDamage());
  const std::string crc =
      "Error in TBrisaDataManager.ChangeBufferEncryption - crc calc error, decoding 2";
  EXPECT_EQ(seen, (std::vector<std::string>{crc, "b", crc, "d"}));
}

// A refused Open throws ETableOpenError, whose Result gives the connect result for the step that
// failed.
TEST_F(BrisaTableTest, ARefusedTableCarriesTheDataManagersResult) {
  const std::string container = MakeShowContainer("show.bsfs");
  const std::string show = MakeShowDirectory();
  {
    TBrisaTable maker;
    maker.SetDatabaseName(show);
    maker.SetTableName("Secret");
    maker.SetEncrypted(true);
    maker.SetPassword("right");
    maker.CreateTable({{"Name", ftString, 10, false}});
  }
  WriteWholeFile(show + "Lone.dat", std::string(600, 'x'));  // no index file beside it
  const struct {
    std::string databaseName, databaseFileName, tableName;
    TConnectResult result;
  } cases[] = {
      {"", container, "Nothing", kConnectNoTable},
      {show, "", "Secret", kConnectBadPassword},
      {show, "", "Lone", kConnectFilesFailed},
  };
  for (const auto& c : cases) {
    TBrisaTable table;
    table.SetDatabaseName(c.databaseName);
    if (!c.databaseFileName.empty()) table.SetDatabaseFileName(c.databaseFileName);
    table.SetTableName(c.tableName);
    try {
      table.Open();
      // Reached only when Open did not throw, so the case failed to be refused.
      ADD_FAILURE() << c.tableName << " opened";
    } catch (const ETableOpenError& e) {
      EXPECT_EQ(e.Result(), c.result) << c.tableName << ": " << e.what();
    }
  }
}

// Three tables on one container: "Data" and "data" name the same table, and "SHOW.BSFS" names the
// same file in other letter case.
TEST_F(BrisaTableTest, TablesOnOneFileShareTheDatabaseAndTheirManagers) {
  const std::string container = MakeShowContainer("show.bsfs");
  TBrisaTable first, second, other;
  first.SetDatabaseFileName(container);
  first.SetTableName("Data");
  second.SetDatabaseFileName(container);
  second.SetTableName("data");
  other.SetDatabaseFileName(dir / "SHOW.BSFS");
  other.SetTableName("Data");
  first.Open();
  second.Open();
  EXPECT_EQ(first.Database(), second.Database());
  // Table names are matched regardless of case, so both tables get one database and one data
  // manager.
  EXPECT_EQ(first.DataManager(), second.DataManager());
  EXPECT_EQ(DataManagers().Count(), 1u);
  other.Open();  // the same file named in other letter case
  // The file name differs only in case, yet it resolves to the same database manager.
  EXPECT_EQ(other.Database()->DatabaseManager(), first.Database()->DatabaseManager());
  second.Close();
  EXPECT_TRUE(first.Active());
  // Three tables were open on this data manager and one was closed, so 3 − 1 = 2 datasets remain
  // on it.
  EXPECT_EQ(first.DataManager()->DatasetCount(), 2u);
}

TEST_F(BrisaTableTest, AReadOnlyContainerMakesTheTableReadOnly) {
  const std::string container = MakeShowContainer("show.bsfs");
  // Only the owner may read the file, and nobody may write it.
  std::filesystem::permissions(container, std::filesystem::perms::owner_read);
  // A fresh engine: the container was last opened for writing.
  BrisaEngine().Stop();
  BrisaEngine().Start();
  TBrisaTable table;
  table.SetDatabaseFileName(container);
  table.SetTableName("Data");
  table.Open();
  EXPECT_TRUE(table.ReadOnly());
  EXPECT_TRUE(table.DataManager()->State().ReadOnly);
}

// Setting a database file name clears the database name, and naming the "MEMORY" database clears
// the file name.
TEST_F(BrisaTableTest, PropertiesFollowTheirRules) {
  TBrisaTable table;
  table.SetDatabaseName("somewhere/");
  table.SetDatabaseFileName("file.bsfs");
  EXPECT_EQ(table.DatabaseName(), "");
  table.SetDatabaseName("MEMORY");
  EXPECT_EQ(table.DatabaseFileName(), "");
  table.SetCacheEnabled(false);
  EXPECT_TRUE(table.TableCacheDisabled());

  const char* previous = std::setlocale(LC_NUMERIC, nullptr);
  // setlocale may return null, so "C" is kept as a fallback and the restore at the end always has
  // a name.
  const std::string saved = previous ? previous : "C";
  for (const char* locale : {"de_DE.UTF-8", "fr_FR.UTF-8", "C"}) {
    std::setlocale(LC_NUMERIC, locale);  // where it exists, the separator is a comma
    // The version text must not change with the locale's decimal separator.
    EXPECT_EQ(TBrisaTable::CurrentVersion(), "5.61 ");
  }
  // Restores the numeric locale so later tests are not affected by this one.
  std::setlocale(LC_NUMERIC, saved.c_str());
}

// A table in the memory database is created with one index and then reopened by that index's name
// in other letter case.
TEST_F(BrisaTableTest, TablesAreMadeAndFoundInMemory) {
  TBrisaTable table;
  table.SetDatabaseName("memory");
  table.SetTableName("Scratch");
  EXPECT_FALSE(table.Exists());
  table.CreateTable({{"Name", ftString, 10, false}, {"Pic", ftBlob, 0, false}},
                    {{"ByName", "Name", "", "", 0}});
  EXPECT_TRUE(table.Exists());
  table.SetIndexName("byname");
  table.Open();
  // The lowercase "byname" matched "ByName", and that index is reported as index 1.
  EXPECT_EQ(table.CurrentIndex(), 1u);
  EXPECT_EQ(table.DataManager()->State().tableHeader.RecordCount, 0);
  // The table name cannot be changed while the table is open.
  EXPECT_THROW(table.SetTableName("Other"), Exception);
}

}  // namespace
}  // namespace quillo::testing
