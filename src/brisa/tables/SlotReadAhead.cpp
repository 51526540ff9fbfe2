#include "brisa/tables/SlotReadAhead.h"

#include <cstring>

#include "brisa/container/EngineFile.h"

namespace quillo {

bool TSlotReadAhead::Read(EngineFile& file, int64_t start, int32_t length, uint8_t* dest) {
  const bool held = file_ == &file && stamp_ == file.ContentStamp() && start >= windowStart_ &&
                    start + length <= windowStart_ + static_cast<int64_t>(window_.size());
  if (!held) {
    file_ = nullptr;
    const int64_t size = file.Size();
    if (start < 0 || start + length > size) return false;
    const int64_t wanted = start == nextStart_ ? std::max<int64_t>(kWindowBytes, length) : length;
    window_.resize(static_cast<size_t>(std::min<int64_t>(wanted, size - start)));
    file.Seek(static_cast<int32_t>(start), SeekOrigin::Beginning);
    file.ReadBuffer(window_.data(), static_cast<int32_t>(window_.size()));
    file_ = &file;
    stamp_ = file.ContentStamp();
    windowStart_ = start;
  }
  std::memcpy(dest, window_.data() + (start - windowStart_), static_cast<size_t>(length));
  nextStart_ = start + length;
  return true;
}

}  // namespace quillo
