#pragma once
// What a table's data manager reads from (and tells) a dataset that opens
// the table.

#include <cstdint>
#include <string>

namespace quillo {

class ITableUser {
 public:
  virtual ~ITableUser() = default;

  virtual std::string TablePassword() const = 0;
  virtual bool TableReadOnly() const = 0;
  // The table files could only be opened read-only.
  virtual void MakeReadOnly() = 0;
  virtual bool TableInMemory() const = 0;
  virtual bool TableTemporary() const = 0;
  virtual int32_t TableRecordCacheSize() const = 0;
  virtual bool TableCacheDisabled() const = 0;
  // Reading what a damaged table still holds: the blob data file is read
  // past container pages that fail their checksum, each value's own CRC
  // judging it.
  virtual bool TableSalvage() const = 0;
  // Index building: started, finished, percent done.
  virtual void IndexProgress(bool start, bool finish, double percent) = 0;
};

}  // namespace quillo
