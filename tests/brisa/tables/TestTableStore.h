#pragma once
// A table file store over one directory, and a dataset stand-in, for
// data-manager tests.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../container/TestFiles.h"
#include "brisa/container/TableFileSystems.h"
#include "brisa/tables/DataManager.h"
#include "brisa/tables/TableFileStore.h"
#include "brisa/tables/TableUser.h"

namespace quillo::testing {

class DirectoryTableStore : public ITableFileStore {
 public:
  explicit DirectoryTableStore(const std::string& directory)
      : key_(directory), fs_(directory + "/") {}

  EngineFile* OpenTableFile(const std::string& name, int32_t, bool create, bool exclusive,
                            bool readOnly) override {
    return fs_.OpenFile(name, create, exclusive, readOnly);
  }
  void CloseTableFile(EngineFile* file) override { fs_.CloseFile(file); }
  bool TableFileExists(const std::string& name, int32_t) override { return fs_.FileExists(name); }
  bool DeleteTableFile(const std::string& name, int32_t) override { return fs_.DeleteFile(name); }
  void SaveTableFileToStore(const std::string&) override {}
  const std::string& Key() const override { return key_; }

 private:
  std::string key_;
  DiskTableFileSystem fs_;
};

struct TableUser : ITableUser {
  std::string password;
  bool readOnly = false;
  bool inMemory = false;
  bool temporary = false;
  bool cacheDisabled = false;
  bool salvage = false;

  std::string TablePassword() const override { return password; }
  bool TableReadOnly() const override { return readOnly; }
  void MakeReadOnly() override { readOnly = true; }
  bool TableInMemory() const override { return inMemory; }
  bool TableTemporary() const override { return temporary; }
  int32_t TableRecordCacheSize() const override { return 1000; }
  bool TableCacheDisabled() const override { return cacheDisabled; }
  bool TableSalvage() const override { return salvage; }
  void IndexProgress(bool start, bool finish, double percent) override {
    progress.push_back({start, finish, percent});
  }

  struct Step {
    bool start, finish;
    double percent;
  };
  std::vector<Step> progress;
};

// Copies the four files of the known-answer show table "Data" into dir.
void CopyShowPlain(const TempDir& dir);

// A directory, a table store over it and a dataset stand-in; Open makes a
// data manager for a table and connects the stand-in.
class OpenTableTest : public ::testing::Test {
 protected:
  int32_t Open(const std::string& table = "Data") {
    manager_ = std::make_unique<TBrisaDataManager>(table, store_);
    return manager_->ConnectDataset(user_);
  }

  TempDir dir_;
  DirectoryTableStore store_{dir_ / ""};
  TableUser user_;
  std::unique_ptr<TBrisaDataManager> manager_;
};

}  // namespace quillo::testing
