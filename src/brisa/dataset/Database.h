#pragma once
// TBrisaDatabase: names one physical database and connects to its database
// manager. The location is a single-file container (DatabaseFileName), a
// directory (a DatabaseName holding ':', '\' or '/'), or the process's
// in-memory database (DatabaseName "MEMORY" in any case). Databases made on
// the fly for a dataset are temporary: owned by their session and destroyed
// when no longer used.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "base/Component.h"

namespace quillo {

class IDatabaseUser;
class TBrisaDatabaseManager;
class TBrisaSession;

// Page-size class of a new container file (page-size type 0, 1, 2).
enum TDatabaseFileMode : int32_t { dfmCompact, dfmNormal, dfmLarge };

enum ProgressProcess : int32_t {
  koppImport,
  koppExport,
  koppRestructure,
  koppRepair,
  koppChangeCompression,
  koppCompactDB,
  koppRepairDB,
  koppChangeEncryption,
  koppChangeEncryptionDB,
  koppAddingRecords,
};

// True for "MEMORY" in any letter case.
bool IsMemoryDatabaseName(const std::string& name);
// True when the name is a directory path: it holds ':' or '\' (drive and
// path forms) or '/'.
bool IsDirectoryDatabaseName(const std::string& name);

class TBrisaDatabase : public TComponent {
 public:
  using TProgressEvent = std::function<void(TBrisaDatabase& sender, double percentDone,
                                            ProgressProcess process, bool& cancel)>;

  // A database made with an owner that holds an auto-named session takes
  // that session's name.
  explicit TBrisaDatabase(TComponent* owner = nullptr);
  // Closes, then leaves its session.
  ~TBrisaDatabase() override;

  bool Connected() const { return manager_ != nullptr; }
  void SetConnected(bool connected);
  // Does nothing when connected. Raises, in this order: 1081 for an unnamed
  // database that is not temporary; 1072 for an unknown session; 1080 for a
  // name another database of the session uses; 1076 for an unnamed
  // session; the missing directory; the messages of creating a missing
  // container; the manager's in-memory clash; a container that cannot be
  // opened. A failed Open leaves the database closed.
  void Open();
  // Closes the attached datasets (the last one first), then lets go of the manager.
  void Close();
  // Makes an empty container at DatabaseFileName.
  void CreateDatabase();

  TDatabaseFileMode DatabaseFileMode() const { return fileMode_; }
  void SetDatabaseFileMode(TDatabaseFileMode mode) { fileMode_ = mode; }
  const std::string& DatabaseFileName() const { return fileName_; }
  // Closes the database first; a non-empty name clears the directory.
  void SetDatabaseFileName(const std::string& fileName);
  const std::string& DatabaseName() const { return databaseName_; }
  // Raises 1080 when connected, as do SetSessionName and SetInMemory.
  void SetDatabaseName(const std::string& name);
  // Whether the container is encrypted: the open container's flag, else
  // the file's; false without a container file.
  bool Encrypted() const;
  bool InMemory() const { return inMemory_; }
  void SetInMemory(bool inMemory);
  const std::string& Password() const { return password_; }
  void SetPassword(const std::string& password) { password_ = password; }
  bool ReadOnly() const { return readOnly_; }
  void SetReadOnly(bool readOnly) { readOnly_ = readOnly; }
  bool HandleShared() const { return handleShared_; }
  void SetHandleShared(bool shared) { handleShared_ = shared; }
  bool KeepConnection() const { return keepConnection_; }
  // Switching it off closes a database no dataset uses.
  void SetKeepConnection(bool keep);
  const std::string& SessionName() const { return sessionName_; }
  void SetSessionName(const std::string& name);
  TProgressEvent OnProgress;

  bool Temporary() const { return temporary_; }
  // The directory a directory database was opened as (empty otherwise).
  const std::string& Directory() const { return directory_; }
  // The number of datasets using the database through its session.
  int32_t ReferenceCount() const { return referenceCount_; }
  // The session the database is attached to, or nullptr.
  TBrisaSession* Session() const { return session_; }
  TBrisaDatabaseManager* DatabaseManager() const { return manager_; }

  // The datasets attached to the database, kept by the datasets.
  const std::vector<IDatabaseUser*>& Datasets() const { return datasets_; }
  void AddDataset(IDatabaseUser* dataset);
  void RemoveDataset(IDatabaseUser* dataset);

 private:
  friend class TBrisaSession;

  // Attaches to the session named by SessionName (checking the name) and
  // activates it.
  void AttachSession();
  void DetachSession();
  // Takes over the manager of a connected database of the session that
  // shares its handle under the same name; false when there is none.
  bool ShareHandle();
  // Opens a container database, making its file first when it is missing.
  void OpenContainer();
  // Finds or makes the manager of the database's location and connects to it.
  void Connect();
  void ConnectTo(TBrisaDatabaseManager& manager);
  void Disconnect();
  // Closes the open datasets and detaches the others, the last one first.
  void ReleaseDatasets();
  // True while closing or being destroyed: the database must not be
  // destroyed or closed again from within.
  bool Busy() const { return closing_ || destroying_; }

  TDatabaseFileMode fileMode_ = dfmNormal;
  std::string fileName_;
  std::string databaseName_;
  std::string directory_;
  std::string password_;
  std::string sessionName_;
  bool inMemory_ = false;
  bool readOnly_ = false;
  bool handleShared_ = false;
  bool keepConnection_ = true;
  bool temporary_ = false;
  bool closing_ = false;
  bool destroying_ = false;
  int32_t referenceCount_ = 0;
  TBrisaSession* session_ = nullptr;
  TBrisaDatabaseManager* manager_ = nullptr;
  std::vector<IDatabaseUser*> datasets_;
};

}  // namespace quillo
