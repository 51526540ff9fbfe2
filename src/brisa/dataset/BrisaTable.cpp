/*
 * Creates a table's files and checks whether its data file exists, working through the dataset's
 * session and its database manager. Both methods hold the session lock for their whole run.
 * CreateTable marks the database as in use by a cursor and gets a data manager for the table name.
 * It copies this table's BLOB, encryption, password and store-mode settings onto that manager,
 * builds the files, then releases the manager. Exists opens the database only when a known
 * connection or an existing store makes that possible.
 */
#include "brisa/dataset/BrisaTable.h"

#include "base/Exception.h"
#include "base/Files.h"
#include "base/ScopeGuard.h"
#include "base/StrUtils.h"
#include "brisa/container/TableFileSystemRegistry.h"
#include "brisa/container/TableFileSystems.h"
#include "brisa/dataset/Database.h"
#include "brisa/dataset/DatabaseManager.h"
#include "brisa/dataset/Session.h"
#include "brisa/tables/DataManager.h"
#include "brisa/tables/DataManagerList.h"

namespace quillo {

void TBrisaTable::CreateTable(const std::vector<TFieldDefinition>& fields,
                            const std::vector<TIndexDefinition>& indexes) {
  CheckInactive();
  TSessionLockGuard lock(DatasetSession());
  SetDatabaseUse(kCursorUse, true);
  {
    const UndoOnFailure undo([&] { SetDatabaseUse(kCursorUse, false); });
    if (DatabaseManager()->ReadOnly() || ReadOnly())
      throw Exception("Error in TBrisaTable.CreateTable - table is read only.");
    TBrisaDataManager& maker = DataManagers().GetDataManager(TableName(), *DatabaseManager());
    // A data manager that already has datasets means some dataset has this table open, and
    // rebuilding its files under it is refused.
    if (maker.DatasetCount() > 0)
      throw Exception("Error in TBrisaTable.CreateTable - table " + DoubleQuoted(TableName()) +
                      " is in use.");
    maker.BLOBCompression = BLOBCompression();
    maker.SetBLOBBlockSize(BLOBBlockSize());
    maker.EncryptNewTable = Encrypted();
    maker.SetPassword(TablePassword());
    // Memory storage is chosen only for an in-memory table with no database file name; a named
    // file always means normal storage.
    maker.SetStoreMode(InMemory() && DatabaseFileName().empty() ? tsmMemory : tsmNormal);
    {
      const UndoOnFailure undo([&] { DataManagers().Destroy(maker); });
      maker.CreateTable(fields, indexes, kRecordCacheSize, AutoIndexes());
    }
    DataManagers().Destroy(maker);
  }
  SetDatabaseUse(kCursorUse, false);
}

bool TBrisaTable::Exists() {
  // An open table has its files by definition, so no database is touched.
  if (Active()) return true;
  TBrisaSession& session = DatasetSession();
  TSessionLockGuard lock(session);
  // Only a store that is already there is asked: asking never makes one.
  const bool storePresent = !DatabaseFileName().empty()
                                ? (FileSystems().IsRegistered(DatabaseFileName(), smContainer) ||
                                   FileExists(DatabaseFileName()))
                                : (IsMemoryDatabaseName(DatabaseName()) || DatabaseName().empty() ||
                                   DirectoryExists(DatabaseName()));
  TBrisaDatabase* known = session.FindDatabase(DatabaseName(), DatabaseFileName(), nullptr);
  if (known == nullptr && !storePresent) return false;
  // A database the session knows but has not connected still needs a store on disk or in the
  // registry before it can be opened.
  if (known != nullptr && !known->Connected() && !storePresent) return false;
  TBrisaDatabase* database = session.OpenDatabase(DatabaseName(), DatabaseFileName(), Owner());
  const int32_t mode = InMemory() && DatabaseFileName().empty() ? tsmMemory : tsmNormal;
  // The table counts as existing when its ".dat" file is there, looked up in the same store mode
  // CreateTable would use.
  const bool exists = database->DatabaseManager()->TableFileExists(TableName() + ".dat", mode);
  session.CloseDatabase(database);
  return exists;
}

}  // namespace quillo
