#include "show/BrisaRecordSource.h"

#include "base/Exception.h"
#include "base/Files.h"
#include "brisa/container/ContainerLocation.h"
#include "brisa/container/DiskFile.h"
#include "brisa/container/PageFile.h"
#include "brisa/dataset/TableOpenError.h"

namespace quillo {

namespace {

constexpr const char* kShowDatabaseName = "QuilloViewerShow";

// Why the database in fileName did not open with password (error): the
// container layer tells whether the file holds a container at all, and
// whether the password opens it, or it is unreadable.
std::string WhyDatabaseFails(const std::string& fileName, const std::string& password,
                             const std::exception& error) {
  DiskFile file(fileName, {.readOnly = true});
  if (!file.Open(false)) return "cannot read the file: " + file.OpenError();
  if (!FindContainerStart(file)) return "the file is not a show (no container found)";
  file.Close();
  try {
    if (!CheckContainerPassword(fileName, password))
      return password.empty() ? "the show needs a password" : "the password does not open the show";
  } catch (const std::exception& damaged) {
    return std::string("the show is damaged or incomplete: ") + damaged.what();
  }
  return std::string("the show cannot be opened: ") + error.what();
}

// Why table tableName did not open (error), by the data manager's result.
std::string WhyTableFails(const std::string& tableName, const std::exception& error) {
  if (const auto* refused = dynamic_cast<const ETableOpenError*>(&error)) {
    switch (refused->Result()) {
      case kConnectNoTable:
        return "the show has no table " + tableName;
      case kConnectBadPassword:
      case kConnectPasswordCancelled:
        return "the show needs a password";
      default:
        break;
    }
  }
  return "table " + tableName + " is damaged: " + error.what();
}

}  // namespace

BrisaRecordSource::BrisaRecordSource()
    : database_(new TBrisaDatabase(&module_)), table_(new TBrisaTable(&module_)) {
  database_->SetDatabaseName(kShowDatabaseName);
  database_->SetReadOnly(true);
  table_->SetDatabaseName(kShowDatabaseName);
}

void BrisaRecordSource::SetDatabaseFileName(const std::string& fileName) {
  database_->SetDatabaseFileName(fileName);
}

void BrisaRecordSource::SetTableName(const std::string& tableName) {
  table_->SetTableName(tableName);
}

void BrisaRecordSource::Open() {
  fields_.Forget();
  const std::string& fileName = database_->DatabaseFileName();
  // The engine would make an empty database for a missing file.
  if (!FileExists(fileName)) throw Exception("no such file");
  table_->SetReadOnly(true);
  table_->SetInMemory(false);
  table_->SetAutoIndexes(false);
  table_->SetCacheEnabled(true);
  // Connected first, the database is the one the table finds by its name.
  try {
    database_->Open();
  } catch (const std::exception& e) {
    throw Exception(WhyDatabaseFails(fileName, database_->Password(), e));
  }
  try {
    table_->Open();
  } catch (const std::exception& e) {
    throw Exception(WhyTableFails(table_->TableName(), e));
  }
}

IRecordField& BrisaRecordSource::FieldByName(const std::string& name) {
  return fields_.Get(*table_, name);
}

}  // namespace quillo
