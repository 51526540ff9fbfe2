/*
 * Keeps the bytes in a vector and a position that may lie past its end. Size is the vector's
 * length, and loading and saving pass through another TStream, a TFileStream for files.
 */
#include "base/MemoryStream.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "base/FileStream.h"

namespace quillo {

TMemoryStream::TMemoryStream(std::string_view bytes) : data_(bytes.begin(), bytes.end()) {}

int64_t TMemoryStream::Read(void* buffer, int64_t count) {
  const int64_t available = Size() - position_;
  // n is count clamped to 0..available, so a position past the end reads nothing: at size 10 and
  // position 12, available is -2 and n is 0.
  const int64_t n = std::clamp<int64_t>(count, 0, std::max<int64_t>(available, 0));
  if (n > 0) std::memcpy(buffer, data_.data() + position_, static_cast<size_t>(n));
  position_ += n;
  return n;
}

int64_t TMemoryStream::Write(const void* buffer, int64_t count) {
  // Refuses a non-positive count, and any count that would carry the position past INT64_MAX.
  if (count <= 0 || count > INT64_MAX - position_) return 0;
  // A gap before the position reads as zeros; bytes past the end are
  // appended rather than zero-filled first and then overwritten.
  if (position_ > Size()) data_.resize(static_cast<size_t>(position_));
  // overlap is how many new bytes replace old ones: at size 10, position 8 and count 5, two are
  // copied over and three are appended.
  const auto overlap = static_cast<size_t>(std::min(count, Size() - position_));
  const auto* bytes = static_cast<const char*>(buffer);
  if (overlap > 0) std::memcpy(data_.data() + position_, bytes, overlap);
  data_.insert(data_.end(), bytes + overlap, bytes + count);
  position_ += count;
  return count;
}

int64_t TMemoryStream::Seek(int64_t offset, SeekOrigin origin) {
  const int64_t base = origin == SeekOrigin::Beginning ? 0
                       : origin == SeekOrigin::Current ? position_
                                                       : Size();
  int64_t target = 0;
  // On overflow the target saturates, to 0 for a negative offset and to INT64_MAX otherwise; a
  // negative result also becomes 0.
  if (__builtin_add_overflow(base, offset, &target)) target = offset < 0 ? 0 : INT64_MAX;
  position_ = std::max<int64_t>(target, 0);
  return position_;
}

void TMemoryStream::SetSize(int64_t size) {
  data_.resize(static_cast<size_t>(std::max<int64_t>(size, 0)));
  position_ = std::min(position_, Size());
}

void TMemoryStream::Clear() {
  data_.clear();
  position_ = 0;
}

void TMemoryStream::LoadFromStream(TStream& source) {
  source.SetPosition(0);
  const int64_t size = source.Size();
  // Sizing first lets the source read straight into the vector; ReadBuffer raises EReadError if
  // fewer than size bytes arrive.
  SetSize(size);
  position_ = 0;
  source.ReadBuffer(data_.data(), size);
}

void TMemoryStream::SaveToStream(TStream& target) const {
  target.WriteBuffer(data_.data(), static_cast<int64_t>(data_.size()));
}

void TMemoryStream::LoadFromFile(const std::string& fileName) {
  TFileStream file(fileName, FileMode::OpenRead);
  LoadFromStream(file);
}

void TMemoryStream::SaveToFile(const std::string& fileName) const {
  TFileStream file(fileName, FileMode::Create);
  SaveToStream(file);
}

}  // namespace quillo
