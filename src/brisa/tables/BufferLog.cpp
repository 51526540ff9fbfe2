#include "brisa/tables/BufferLog.h"

#include <algorithm>
#include <string>

#include "base/Exception.h"
#include "brisa/container/EngineFile.h"

namespace quillo {

namespace {

// A file position the 32-bit file objects can reach, or an error.
int32_t FilePosition(int64_t position, const char* what) {
  if (position < 0 || position > INT32_MAX)
    throw Exception(std::string("TkoBufferLogArray.FlushBuffers - ") + what +
                    " position out of range: " + std::to_string(position) + ".");
  return static_cast<int32_t>(position);
}

// Writes count zero bytes at the file's position; returns how many it wrote.
int32_t WriteZeros(EngineFile& file, int32_t count) {
  static constexpr uint8_t kZeros[4096] = {};
  int32_t written = 0;
  while (written < count) {
    const int32_t piece = std::min<int32_t>(count - written, sizeof kZeros);
    const int32_t done = file.Write(kZeros, piece);
    written += done;
    if (done != piece) break;
  }
  return written;
}

}  // namespace

int32_t BuffersArray::Add(std::vector<uint8_t> buffer) {
  totalLength_ += static_cast<int64_t>(buffer.size());
  return buffers_.Append(std::move(buffer));
}

const std::vector<uint8_t>& BuffersArray::Get(int32_t index) const {
  CheckArrayIndex("TkoBuffersArray.Get", index, Count());
  return buffers_[index];
}

void BuffersArray::Clear() {
  buffers_.SetCount(0);
  totalLength_ = 0;
}

BufferLogArray::BufferLogArray(TTableState& table, int32_t blobBlockSize, TSystemStatus status)
    : table_(table),
      blobBlockSize_(blobBlockSize),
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
  entry.Kind = TBufferLogKind::RecordImage;
  Append(std::move(entry), std::move(image));
  newestImage_[recNo] = Count() - 1;
}

void BufferLogArray::LogBlobData(std::vector<uint8_t> data, std::vector<BlobPart> parts) {
  int64_t blocks = 0;
  for (const BlobPart& part : parts) {
    if (part.FirstBlock < 0 || part.BlockCount < 0)
      throw Exception("TkoBufferLogArray.Log - bad blob part: first block " +
                      std::to_string(part.FirstBlock) + ", block count " +
                      std::to_string(part.BlockCount) + ".");
    blocks += part.BlockCount;
  }
  const int64_t length = blocks * blobBlockSize_;
  if (blobBlockSize_ <= 0 || length > INT32_MAX)
    throw Exception("TkoBufferLogArray.Log - bad blob block list: " + std::to_string(blocks) +
                    " blocks of " + std::to_string(blobBlockSize_) + " bytes.");
  if (static_cast<int64_t>(data.size()) > length)
    throw Exception("TkoBufferLogArray.Log - blob data of " + std::to_string(data.size()) +
                    " bytes does not fit " + std::to_string(blocks) + " blocks of " +
                    std::to_string(blobBlockSize_) + " bytes.");
  TBufferLogEntry entry;
  entry.Kind = TBufferLogKind::BlobData;
  entry.Parts = std::move(parts);
  Append(std::move(entry), std::move(data));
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
  return Count() > 0 && (BufferedBytes() >= byteLimit_ || Count() >= kMaxEntries ||
                         status_.tickCount() - entries_[0].Tick > kMaxAgeMs);
}

bool BufferLogArray::FlushIfDue() {
  const bool due = FlushDue();
  if (due) FlushBuffers();
  return due;
}

void BufferLogArray::FlushBuffers() {
  for (int32_t i = 0; i < Count(); ++i) {
    const TBufferLogEntry& entry = entries_[i];
    if (entry.Kind == TBufferLogKind::RecordImage)
      WriteRecordImage(entry);
    else
      WriteBlobData(entry);
  }
  Clear();
}

void BufferLogArray::WriteRecordImage(const TBufferLogEntry& entry) {
  EngineFile* file = table_.dataFile;
  if (file == nullptr) throw Exception("TkoBufferLogArray.FlushBuffers - no data file.");
  const int32_t position = FilePosition(table_.SlotOffset(entry.RecNo), "record");
  if (file->Position() != position) file->Seek(position, SeekOrigin::Beginning);
  const std::vector<uint8_t>& image = buffers_.Get(entry.BufferIndex);
  file->WriteBuffer(image.data(), static_cast<int32_t>(image.size()));
}

void BufferLogArray::WriteBlobData(const TBufferLogEntry& entry) {
  EngineFile* file = table_.blobDataFile;
  if (file == nullptr) throw Exception("TkoBufferLogArray.FlushBuffers - no blob data file.");
  const std::vector<uint8_t>& data = buffers_.Get(entry.BufferIndex);
  size_t at = 0;
  for (const BlobPart& part : entry.Parts) {
    const int32_t length = part.BlockCount * blobBlockSize_;  // bounded when logged
    file->Seek(FilePosition(int64_t{part.FirstBlock} * blobBlockSize_, "blob"),
               SeekOrigin::Beginning);
    // The data, then zeros up to the end of its last block.
    const auto filled = static_cast<int32_t>(std::min<size_t>(length, data.size() - at));
    int32_t written = filled == 0 ? 0 : file->Write(data.data() + at, filled);
    if (written == filled) written += WriteZeros(*file, length - filled);
    at += static_cast<size_t>(filled);
    if (written != length)
      throw Exception("TkoBufferLogArray.FlushBuffers - error writing data to blob file, xx = " +
                      std::to_string(written) + ", bc = " + std::to_string(length));
  }
}

void BufferLogArray::Clear() {
  entries_.SetCount(0);
  buffers_.Clear();
  newestImage_.clear();
}

}  // namespace quillo
