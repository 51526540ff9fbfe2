#pragma once
// ScratchBuffer: working room for one value after another. It grows to the
// largest size asked for and keeps its bytes uncleared, so a step that
// fills the room wholly pays for no zero fill and no new allocation.
// Not thread-safe.

#include <cstddef>
#include <cstdint>
#include <memory>

namespace quillo {

class ScratchBuffer {
 public:
  // At least size bytes of undefined content, valid until the next call.
  uint8_t* Room(size_t size) {
    if (size > capacity_) {
      data_.reset();
      data_ = std::make_unique_for_overwrite<uint8_t[]>(size);
      capacity_ = size;
    }
    return data_.get();
  }
  uint8_t* Data() { return data_.get(); }
  // Frees the room when it is larger than keep bytes.
  void Trim(size_t keep) {
    if (capacity_ <= keep) return;
    data_.reset();
    capacity_ = 0;
  }

 private:
  std::unique_ptr<uint8_t[]> data_;
  size_t capacity_ = 0;
};

}  // namespace quillo
