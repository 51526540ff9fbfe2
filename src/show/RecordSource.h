#pragma once
// The record-source operations the player uses on its show table, and nothing
// more. The engine's table serves them (BrisaRecordSource); so does
// MemoryRecordSource, which holds a table in memory (tests of the window).
// Called on the user-interface thread only.

#include <memory>
#include <string>

#include "base/Stream.h"

namespace quillo {

// One field of the table, read at the current record.
class IRecordField {
 public:
  virtual ~IRecordField() = default;
  // The text value; empty for a null value.
  virtual std::string AsString() const = 0;
  // Appends the whole blob value to target; nothing for a null value.
  virtual void SaveToStream(TStream& target) const = 0;
  // A read-only stream over the blob value, positioned at 0.
  virtual std::unique_ptr<TStream> CreateBlobStream() const = 0;
};

class IRecordSource {
 public:
  virtual ~IRecordSource() = default;
  virtual void SetDatabaseFileName(const std::string& fileName) = 0;
  virtual void SetTableName(const std::string& tableName) = 0;
  // Opens the table and positions on its first record; raises on any failure,
  // with a text that says why to the person who named the file.
  virtual void Open() = 0;
  virtual void First() = 0;
  // Moves to the following record; on the last record the cursor stays and Eof becomes true.
  virtual void Next() = 0;
  // True once Next was called on the last record, and on an empty table.
  virtual bool Eof() const = 0;
  // The field of that name; raises when there is none.
  virtual IRecordField& FieldByName(const std::string& name) = 0;
};

}  // namespace quillo
