/*
 * DirectoryTableStore serves every table file from one directory through a disk plain file system
 * and ignores the int32_t argument that each call carries. TableUser is a dataset-side options
 * record whose password and three flags tests set directly.
 */
#pragma once
// A table file store over one directory, and a dataset stand-in, for
// data-manager tests.

#include <string>

#include "engine/container/PlainFileSystems.h"
#include "engine/storage/TableFileStore.h"
#include "engine/storage/TableUser.h"

namespace quillo::testing {

class DirectoryTableStore : public ITableFileStore {
 public:
  // Key() returns the directory as given, while the file system is rooted at the directory with a
  // trailing slash added.
  explicit DirectoryTableStore(const std::string& directory)
      : key_(directory), fs_(directory + "/") {}

  TAbstractFile* OpenTableFile(const std::string& name, int32_t, bool create, bool exclusive,
                               bool readOnly) override {
    return fs_.OpenFile(name, create, exclusive, readOnly);
  }
  void CloseTableFile(TAbstractFile* file) override { fs_.CloseFile(file); }
  bool TableFileExists(const std::string& name, int32_t) override { return fs_.FileExists(name); }
  bool DeleteTableFile(const std::string& name, int32_t) override { return fs_.DeleteFile(name); }
  // Does nothing, because files opened here already sit in the directory.
  void SaveTableFileToStore(const std::string&) override {}
  const std::string& Key() const override { return key_; }

 private:
  std::string key_;
  TDiskPlainFileSystem fs_;
};

struct TableUser : ITableUser {
  std::string password;
  bool readOnly = false;
  bool inMemory = false;
  bool temporary = false;

  std::string TablePassword() const override { return password; }
  bool TableReadOnly() const override { return readOnly; }
  // Sets the public flag, so a test can read back that the store asked for read-only use.
  void MakeReadOnly() override { readOnly = true; }
  bool TableInMemory() const override { return inMemory; }
  bool TableTemporary() const override { return temporary; }
  // The cache settings are fixed at 1000 records and never disabled; only the password and the
  // three flags can be set.
  int32_t TableRecordCacheSize() const override { return 1000; }
  bool TableCacheDisabled() const override { return false; }
};

}  // namespace quillo::testing
