#pragma once
// The buffer log: record images waiting to be written, in the order they
// were logged. Reads of the records cache look here first (Lookup), so a
// pending image is what a reader sees. The log is written out when it holds
// 10000 entries, when its buffers reach a twentieth of the available memory
// or 16 MiB, or when its oldest entry is more than a second old
// (FlushIfDue), and whenever the table asks (FlushBuffers). Blob values do
// not pass through it: the blob store writes them at once (BlobStore.h).
// Not thread-safe: the owning table's lock guards it.
//
// What it writes, integers little-endian. A record image goes to its
// record's slot in the data file, RecordSize bytes at DataOffset + recNo *
// RecordSize (TableHeaders.h). M is the null bitmap's size:
// (FieldCount + 7) / 8, or 8 in tables before version 1.24:
//   offset            size      field
//   0                 DataSize  field values at FieldOffsets; enciphered in an
//                               encrypted table
//   DataSize          4         autoinc value
//   DataSize + 4      M         null bitmap: bit f % 8 of byte f / 8 set when field f is null
//   DataSize + 4 + M  13        CRC text of the plain field values: length byte, at most
//                               12 characters (RecordCrypt.h); filled in encrypted tables only
//   DataSize + 17 + M -         reserved up to RecordSize = DataSize + max(M + 17, 32)

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "brisa/tables/EngineArrays.h"
#include "brisa/tables/SystemStatus.h"
#include "brisa/tables/TableState.h"

namespace quillo {

// The log's buffers with the total length of all of them.
class BuffersArray {
 public:
  BuffersArray() : buffers_(TArraySizing({1000, 100, 10000}, TArraySteps{10, 10, 10000})) {}

  int32_t Count() const { return buffers_.Count(); }
  int32_t Capacity() const { return buffers_.Capacity(); }
  const TArraySizing& Sizing() const { return buffers_.Sizing(); }
  int64_t TotalLength() const { return totalLength_; }

  // Takes the buffer over and returns its index.
  int32_t Add(std::vector<uint8_t> buffer);
  const std::vector<uint8_t>& Get(int32_t index) const;
  // Frees every buffer.
  void Clear();

 private:
  TEngineArray<std::vector<uint8_t>> buffers_;
  int64_t totalLength_ = 0;
};

struct TBufferLogEntry {
  uint32_t Tick = 0;        // tick count when logged
  int32_t RecNo = -1;       // the record whose slot the image fills
  int32_t BufferIndex = 0;  // into the buffers array
};

class BufferLogArray {
 public:
  static constexpr int32_t kMaxEntries = 10000;
  static constexpr uint32_t kMaxAgeMs = 1000;
  // The bytes buffered are at most a twentieth of the available memory and
  // never more than this, so the log stays small.
  static constexpr int64_t kMaxBufferedBytes = 16 << 20;

  // Writes record images to the table's data file at its DataOffset.
  explicit BufferLogArray(TTableState& table, TSystemStatus status = {});

  // Logs the enciphered slot image of a record: RecordSize bytes, taken
  // over (pass a copy to keep yours).
  void LogRecordImage(int32_t recNo, std::vector<uint8_t> image);

  // The newest pending image of the record, or nullptr.
  const uint8_t* Lookup(int32_t recNo) const;
  bool HasRecordImages() const { return !newestImage_.empty(); }

  // Whether a limit is reached: entries, bytes or the age of the first one.
  bool FlushDue() const;
  // Writes everything out when a limit is reached; true when it did.
  bool FlushIfDue();
  // Writes every entry in order and empties the log. On a write error the
  // entries stay, so nothing logged is lost.
  void FlushBuffers();

  int32_t Count() const { return entries_.Count(); }
  int32_t Capacity() const { return entries_.Capacity(); }
  const TArraySizing& Sizing() const { return entries_.Sizing(); }
  const TBufferLogEntry& Entry(int32_t index) const;
  int64_t BufferedBytes() const { return buffers_.TotalLength(); }
  int64_t ByteLimit() const { return byteLimit_; }

 private:
  void Append(TBufferLogEntry entry, std::vector<uint8_t> buffer);
  void WriteRecordImage(const TBufferLogEntry& entry);
  void Clear();

  TTableState& table_;
  TSystemStatus status_;
  int64_t byteLimit_;
  TEngineArray<TBufferLogEntry> entries_;
  BuffersArray buffers_;
  std::unordered_map<int32_t, int32_t> newestImage_;  // record number -> entry index
};

}  // namespace quillo
