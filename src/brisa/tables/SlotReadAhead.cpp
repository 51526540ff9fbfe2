#include "brisa/tables/SlotReadAhead.h"

#include <cstring>

#include "brisa/container/EngineFile.h"

namespace quillo {

bool TSlotReadAhead::Read(EngineFile& file, int64_t start, int32_t length, uint8_t* dest) {
  const bool held = file_ == &file && stamp_ == file.ContentStamp() && start >= windowStart_ &&
                    start + length <= windowStart_ + static_cast<int64_t>(window_.size());
  if (!held) {
    file_ = nullptr;
    if (start < 0) return false;
    // A window ends where the file does. Bytes the file cannot give are
    // left to the caller's own read, which says why.
    const int64_t wanted = start == nextStart_ ? std::max<int64_t>(kWindowBytes, length) : length;
    window_.resize(static_cast<size_t>(wanted));
    const IoPiece piece{window_.data(), window_.size()};
    const int64_t got = file.ReadAt(start, {&piece, 1});
    if (got < length) return false;
    window_.resize(static_cast<size_t>(got));
    file_ = &file;
    stamp_ = file.ContentStamp();
    windowStart_ = start;
  }
  std::memcpy(dest, window_.data() + (start - windowStart_), static_cast<size_t>(length));
  nextStart_ = start + length;
  return true;
}

}  // namespace quillo
