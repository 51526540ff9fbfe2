/*
 * Creates a table's files and tests whether its data file exists. Both work under the session
 * lock. CreateTable runs while holding the cursor-use flag and goes through the table's shared
 * data manager. Exists opens the database only when a store is already known or present, and
 * closes it again.
 */
#include "engine/access/BrisaTable.h"

#include "engine/access/Database.h"
#include "engine/access/DatabaseManager.h"
#include "engine/access/Session.h"
#include "engine/container/PFSManager.h"
#include "engine/container/PlainFileSystems.h"
#include "engine/storage/DataManager.h"
#include "engine/storage/DataManagerList.h"
#include "platform/classes/Exception.h"
#include "platform/classes/Files.h"
#include "support/StrUtils.h"

namespace quillo {

void TBrisaTable::CreateTable(const std::vector<TFieldDefinition>& fields,
                            const std::vector<TIndexDefinition>& indexes) {
  CheckInactive();
  TSessionLockGuard lock(DatasetSession());
  // The cursor-use flag is cleared on both the normal path and the throwing path; the outer catch
  // clears it and rethrows.
  SetDatabaseUse(kCursorUse, true);
  try {
    if (DatabaseManager()->ReadOnly() || ReadOnly())
      throw Exception("Error in TBrisaTable.CreateTable - table is read only.");
    TBrisaDataManager& maker = DataManagers().GetDataManager(TableName(), *DatabaseManager());
    // The data manager is shared, so a count above 0 means other table objects have this table
    // open.
    if (maker.DatasetCount() > 0)
      throw Exception("Error in TBrisaTable.CreateTable - table " + DoubleQuoted(TableName()) +
                      " is in use.");
    maker.BLOBCompression = BLOBCompression();
    maker.BLOBBlockSize = BLOBBlockSize();
    maker.EncryptNewTable = Encrypted();
    maker.Password = TablePassword();
    // A memory store is used only when InMemory is set and there is no container file; otherwise
    // the store is normal.
    maker.SetStoreMode(InMemory() && DatabaseFileName().empty() ? tsmMemory : tsmNormal);
    try {
      maker.CreateTable(fields, indexes, kRecordCacheSize, AutoIndexes());
    } catch (...) {
      // The data manager is destroyed whether CreateTable succeeds or throws, so no manager
      // outlives the creation.
      DataManagers().Destroy(maker);
      throw;
    }
    DataManagers().Destroy(maker);
  } catch (...) {
    SetDatabaseUse(kCursorUse, false);
    throw;
  }
  SetDatabaseUse(kCursorUse, false);
}

bool TBrisaTable::Exists() {
  if (Active()) return true;
  TBrisaSession& session = DatasetSession();
  TSessionLockGuard lock(session);
  // Only a store that is already there is asked: asking never makes one.
  const bool storePresent = !DatabaseFileName().empty()
                                ? (PFSManager().IsRegistered(DatabaseFileName(), smContainer) ||
                                   FileExists(DatabaseFileName()))
                                : (IsMemoryDatabaseName(DatabaseName()) || DatabaseName().empty() ||
                                   DirectoryExists(DatabaseName()));
  TBrisaDatabase* known = session.FindDatabase(DatabaseName(), DatabaseFileName(), nullptr);
  if (known == nullptr && !storePresent) return false;
  // A database the session knows but has not connected, with no store present, also counts as
  // absent. A connected one goes on without the store check.
  if (known != nullptr && !known->Connected() && !storePresent) return false;
  // Paired with CloseDatabase below, so the table leaves the session's databases as it found them.
  TBrisaDatabase* database = session.OpenDatabase(DatabaseName(), DatabaseFileName(), Owner());
  const int32_t mode = InMemory() && DatabaseFileName().empty() ? tsmMemory : tsmNormal;
  // The store mode is worked out as in CreateTable, and the file tested is TableName plus ".dat".
  const bool exists = database->DatabaseManager()->TableFileExists(TableName() + ".dat", mode);
  session.CloseDatabase(database);
  return exists;
}

}  // namespace quillo
