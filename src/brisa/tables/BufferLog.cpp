/*
 * Collects record images in the order they are logged and later writes each one to its slot in the
 * table's data file. LogRecordImage checks the image size and appends an entry stamped with the
 * current tick, storing the image in BuffersArray. It also points newestImage_ at that entry, so
 * Lookup returns the latest pending image of a record. FlushDue weighs entry count, buffered bytes
 * and the first entry's age against the limits. FlushBuffers writes every entry in order and then
 * empties entries, buffers and the map together.
 */
#include "brisa/tables/BufferLog.h"

#include <algorithm>
#include <string>

#include "base/Exception.h"
#include "brisa/container/EngineFile.h"

namespace quillo {

namespace {

// A file position the 32-bit file objects can reach, or an error.
int32_t FilePosition(int64_t position) {
  // Slot offsets are 64-bit, but the file is positioned with 32-bit values. A negative offset or
  // one past INT32_MAX throws here instead of being truncated.
  if (position < 0 || position > INT32_MAX)
    throw Exception("TkoBufferLogArray.FlushBuffers - record position out of range: " +
                    std::to_string(position) + ".");
  return static_cast<int32_t>(position);
}

}  // namespace

int32_t BuffersArray::Add(std::vector<uint8_t> buffer) {
  // The size is read before the buffer is moved into the array, so TotalLength counts the bytes
  // actually handed over.
  totalLength_ += static_cast<int64_t>(buffer.size());
  return buffers_.Append(std::move(buffer));
}

const std::vector<uint8_t>& BuffersArray::Get(int32_t index) const {
  CheckArrayIndex("TkoBuffersArray.Get", index, Count());
  return buffers_[index];
}

void BuffersArray::Clear() {
  buffers_.SetCount(0);
  // Resetting the total together with the count keeps BufferedBytes, and therefore FlushDue's byte
  // test, at zero for an empty log.
  totalLength_ = 0;
}

// status_ is declared before byteLimit_, so it is built first and availableMemory can be read
// here. The limit is a twentieth of memory plus one, capped at 16 MiB: 100,000,000 bytes gives
// 5,000,001, and 1 GB gives 16,777,216. The plus one keeps the limit above zero when memory is
// under 20 bytes.
BufferLogArray::BufferLogArray(TTableState& table, TSystemStatus status)
    : table_(table),
      status_(std::move(status)),
      byteLimit_(std::min<int64_t>(static_cast<int64_t>(status_.availableMemory() / 20) + 1,
                                   kMaxBufferedBytes)),
      entries_(TArraySizing({1000, 1000, 10000}, TArraySteps{100, 100, 10000})) {}

void BufferLogArray::LogRecordImage(int32_t recNo, std::vector<uint8_t> image) {
  if (recNo < 0 || image.size() != static_cast<size_t>(table_.RecordSize()))
    throw Exception("TkoBufferLogArray.Log - bad record image: record " + std::to_string(recNo) +
                    ", " + std::to_string(image.size()) + " bytes, record size " +
                    std::to_string(table_.RecordSize()) + ".");
  TBufferLogEntry entry;
  entry.RecNo = recNo;
  Append(std::move(entry), std::move(image));
  // A later image of the same record replaces the index here, so Lookup sees the newest one. The
  // older entry stays in the log and is written before it, so the disk also ends with the newest
  // image.
  newestImage_[recNo] = Count() - 1;
}

void BufferLogArray::Append(TBufferLogEntry entry, std::vector<uint8_t> buffer) {
  entry.Tick = status_.tickCount();
  entry.BufferIndex = buffers_.Add(std::move(buffer));
  entries_.Append(std::move(entry));
}

const uint8_t* BufferLogArray::Lookup(int32_t recNo) const {
  const auto found = newestImage_.find(recNo);
  if (found == newestImage_.end()) return nullptr;
  return buffers_.Get(entries_[found->second].BufferIndex).data();
}

const TBufferLogEntry& BufferLogArray::Entry(int32_t index) const {
  CheckArrayIndex("TkoBufferLogArray.Entry", index, Count());
  return entries_[index];
}

bool BufferLogArray::FlushDue() const {
  // Count() > 0 is tested first because the age test reads entries_[0], which must exist.
  return Count() > 0 && (BufferedBytes() >= byteLimit_ || Count() >= kMaxEntries ||
                         status_.tickCount() - entries_[0].Tick > kMaxAgeMs);
}

bool BufferLogArray::FlushIfDue() {
  const bool due = FlushDue();
  if (due) FlushBuffers();
  return due;
}

void BufferLogArray::FlushBuffers() {
  // Entries are written in log order, so a record logged twice is overwritten by its newer image.
  for (int32_t i = 0; i < Count(); ++i) WriteRecordImage(entries_[i]);
  // Clear runs only after every write returns; a throwing write leaves all entries, buffers and
  // the map as they were.
  Clear();
}

void BufferLogArray::WriteRecordImage(const TBufferLogEntry& entry) {
  EngineFile* file = table_.dataFile;
  if (file == nullptr) throw Exception("TkoBufferLogArray.FlushBuffers - no data file.");
  const int32_t position = FilePosition(table_.SlotOffset(entry.RecNo));
  // No seek is made when the file already stands at the slot, as it does when slots are written
  // one after another.
  if (file->Position() != position) file->Seek(position, SeekOrigin::Beginning);
  const std::vector<uint8_t>& image = buffers_.Get(entry.BufferIndex);
  file->WriteBuffer(image.data(), static_cast<int32_t>(image.size()));
}

void BufferLogArray::Clear() {
  // All three are emptied together, because newestImage_ holds entry indices and entries hold
  // buffer indices that would otherwise point past the ends.
  entries_.SetCount(0);
  buffers_.Clear();
  newestImage_.clear();
}

}  // namespace quillo
