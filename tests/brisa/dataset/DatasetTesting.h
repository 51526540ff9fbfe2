#pragma once
// Tables for the dataset tests: made in a directory database of the
// scratch directory, opened as TBrisaTable objects.

#include <memory>
#include <string>
#include <vector>

#include "AccessTesting.h"
#include "base/MemoryStream.h"
#include "brisa/dataset/BlobField.h"
#include "brisa/dataset/BrisaTable.h"

namespace quillo::testing {

class DatasetTest : public AccessTest {
 protected:
  // A closed table object on table name of the scratch directory database.
  std::unique_ptr<TBrisaTable> Table(const std::string& name = "T") {
    auto table = std::make_unique<TBrisaTable>();
    table->SetDatabaseName(dir / "");
    table->SetTableName(name);
    return table;
  }

  // Makes table name and returns it open.
  std::unique_ptr<TBrisaTable> Create(const std::vector<TFieldDefinition>& fields,
                                      const std::vector<TIndexDefinition>& indexes = {},
                                      bool autoIndexes = false, const std::string& name = "T") {
    auto table = Table(name);
    table->SetAutoIndexes(autoIndexes);
    table->CreateTable(fields, indexes);
    table->Open();
    return table;
  }

  // Appends a record with these values for the first fields, as text.
  static void AppendTexts(TBrisaTable& table, const std::vector<std::string>& values) {
    table.Append();
    for (size_t i = 0; i < values.size(); ++i) table.Fields(static_cast<int>(i)).SetAsString(values[i]);
    table.Post();
  }

  // The values of one field of every record, walking from the first.
  static std::vector<std::string> Column(TBrisaTable& table, const std::string& field) {
    std::vector<std::string> values;
    for (table.First(); !table.Eof(); table.Next())
      values.push_back(table.FieldByName(field).AsString());
    return values;
  }

  // The whole value of a blob field of the current record.
  static std::string BlobText(TBrisaTable& table, const std::string& field) {
    TMemoryStream bytes;
    static_cast<TBlobField&>(table.FieldByName(field)).SaveToStream(bytes);
    return std::string(bytes.Bytes());
  }
};

}  // namespace quillo::testing
