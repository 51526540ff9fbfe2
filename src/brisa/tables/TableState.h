#pragma once
// What an open table's files, caches and logs share: the headers, the record
// geometry, the four file objects and the table's password. The data manager
// holds it; the records cache, the buffer log, the blob store and the index
// list read and update it.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "brisa/tables/RecordGeometry.h"
#include "brisa/tables/TableHeaders.h"

namespace quillo {

class EngineFile;
class BufferLogArray;

// Visits records in order: each record's plain image is valid during its visit.
using RecordVisitor = std::function<void(int32_t recNo, const uint8_t* record)>;
// Hands every record of a table to a visitor.
using RecordScanner = std::function<void(const RecordVisitor& visit)>;

struct TTableState {
  TTableHeader tableHeader;
  std::vector<TFieldHeader> fieldHeaders;
  TRecordGeometry geometry;
  int32_t DataOffset = 0;  // where record slot 0 begins in the data file

  std::string Password;  // table password (at most 255 characters used)
  int32_t RecordCacheSize = 1000;
  bool CacheDisabled = false;
  bool ReadOnly = false;
  bool Salvage = false;  // ITableUser::TableSalvage of the first dataset
  int32_t BLOBBlockSize = 512;

  EngineFile* dataFile = nullptr;
  EngineFile* indexFile = nullptr;
  EngineFile* blobIndexFile = nullptr;
  EngineFile* blobDataFile = nullptr;

  // Pending writes, when the table has them (owned by the data manager).
  BufferLogArray* bufferLog = nullptr;

  int32_t RecordCount() const { return tableHeader.RecordCount; }
  int32_t RecordSize() const { return geometry.RecordSize; }
  uint16_t DataSize() const { return geometry.DataSize; }
  bool Encrypted() const { return tableHeader.Encrypted != 0; }
  int64_t SlotOffset(int32_t recNo) const {
    return DataOffset + static_cast<int64_t>(recNo) * geometry.RecordSize;
  }
};

}  // namespace quillo
