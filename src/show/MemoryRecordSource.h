#pragma once
// A record source over one table held in memory, standing for a database file
// of a given name: Open succeeds only for that file name and that table name.

#include <optional>
#include <string>
#include <vector>

#include "show/RecordSource.h"

namespace quillo {

struct MemoryTable {
  using Value = std::optional<std::string>;  // nullopt is a null value
  std::string name;
  std::vector<std::string> fieldNames;
  std::vector<std::vector<Value>> records;  // one value per field name
};

class MemoryRecordSource : public IRecordSource {
 public:
  MemoryRecordSource(std::string fileName, MemoryTable table);
  MemoryRecordSource(const MemoryRecordSource&) = delete;
  MemoryRecordSource& operator=(const MemoryRecordSource&) = delete;

  void SetDatabaseFileName(const std::string& fileName) override { databaseFileName_ = fileName; }
  void SetTableName(const std::string& tableName) override { tableName_ = tableName; }
  void Open() override;
  void First() override;
  void Next() override;
  bool Eof() const override { return eof_; }
  IRecordField& FieldByName(const std::string& name) override;

 private:
  class Field : public IRecordField {
   public:
    Field(const MemoryRecordSource& source, size_t index) : source_(source), index_(index) {}
    std::string AsString() const override;
    void SaveToStream(TStream& target) const override;
    std::unique_ptr<TStream> CreateBlobStream() const override;

   private:
    const MemoryTable::Value& Current() const;
    const MemoryRecordSource& source_;
    size_t index_;
  };

  void CheckActive() const;

  std::string fileName_;
  MemoryTable table_;
  std::vector<Field> fields_;
  std::string databaseFileName_;
  std::string tableName_;
  bool active_ = false;
  bool eof_ = true;
  size_t current_ = 0;
};

}  // namespace quillo
