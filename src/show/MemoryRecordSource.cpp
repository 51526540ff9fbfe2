/*
 * Serves the IRecordSource operations from a MemoryTable. Open accepts only the file name given at
 * construction and the table's own name. A cursor index then walks the records, and each Field
 * reads its column at the record the cursor points to.
 */
#include "show/MemoryRecordSource.h"

#include "base/Exception.h"
#include "base/MemoryStream.h"
#include "base/TextCase.h"

namespace quillo {

MemoryRecordSource::MemoryRecordSource(std::string fileName, MemoryTable table)
    : fileName_(std::move(fileName)), table_(std::move(table)) {
  // Each Field keeps a reference to this source, which is why copying is deleted.
  for (size_t i = 0; i < table_.fieldNames.size(); ++i) fields_.emplace_back(*this, i);
}

void MemoryRecordSource::Open() {
  if (databaseFileName_ != fileName_)
    throw Exception("Cannot open database \"" + databaseFileName_ + "\"");
  // Table names are compared ignoring ASCII case, for example "data" matches "Data".
  if (!SameTextAscii(tableName_, table_.name))
    throw Exception("Table \"" + tableName_ + "\" not found");
  active_ = true;
  First();
}

void MemoryRecordSource::First() {
  CheckActive();
  current_ = 0;
  // An empty table is at Eof straight away.
  eof_ = table_.records.empty();
}

void MemoryRecordSource::Next() {
  CheckActive();
  // On the last record the cursor stays where it is and only eof_ is set.
  if (current_ + 1 < table_.records.size()) {
    ++current_;
    eof_ = false;
  } else {
    eof_ = true;
  }
}

// Field names are also matched ignoring ASCII case; the first name that matches wins.
IRecordField& MemoryRecordSource::FieldByName(const std::string& name) {
  for (size_t i = 0; i < fields_.size(); ++i)
    if (SameTextAscii(table_.fieldNames[i], name)) return fields_[i];
  throw Exception("Field '" + name + "' not found");
}

void MemoryRecordSource::CheckActive() const {
  if (!active_) throw Exception("Cannot perform this operation on a closed dataset");
}

const MemoryTable::Value& MemoryRecordSource::Field::Current() const {
  static const MemoryTable::Value kNull;
  const auto& records = source_.table_.records;
  // When the source is closed or the table is empty, the field reads as null, as it does when a
  // record has fewer values than there are field names.
  if (!source_.active_ || source_.current_ >= records.size()) return kNull;
  const auto& record = records[source_.current_];
  return index_ < record.size() ? record[index_] : kNull;
}

std::string MemoryRecordSource::Field::AsString() const { return Current().value_or(""); }

void MemoryRecordSource::Field::SaveToStream(TStream& target) const {
  if (const auto& value = Current())
    target.WriteBuffer(value->data(), static_cast<int64_t>(value->size()));
}

std::unique_ptr<TStream> MemoryRecordSource::Field::CreateBlobStream() const {
  return std::make_unique<TMemoryStream>(Current().value_or(""));
}

}  // namespace quillo
