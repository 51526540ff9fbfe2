#include "brisa/tables/PageMemory.h"

#include <mutex>
#include <new>
#include <utility>
#include <vector>

namespace quillo {

namespace {

struct KeptBlock {
  std::unique_ptr<uint8_t[]> block;
  size_t size;
};

// The blocks let go of, shared by every cache of the process.
struct Kept {
  std::mutex lock;
  std::vector<KeptBlock> blocks;
  size_t bytes = 0;
};

Kept& KeptBlocks() {
  static Kept* kept = new Kept;  // never destroyed: caches may outlive statics
  return *kept;
}

}  // namespace

PageMemory::PageMemory(size_t bytes) {
  if (bytes == 0) return;
  {
    // The smallest kept block that holds bytes without wasting half of it.
    Kept& kept = KeptBlocks();
    const std::lock_guard guard(kept.lock);
    auto best = kept.blocks.end();
    for (auto it = kept.blocks.begin(); it != kept.blocks.end(); ++it)
      if (it->size >= bytes && it->size / 2 <= bytes &&
          (best == kept.blocks.end() || it->size < best->size))
        best = it;
    if (best != kept.blocks.end()) {
      block_ = std::move(best->block);
      size_ = best->size;
      kept.bytes -= size_;
      kept.blocks.erase(best);
      return;
    }
  }
  block_.reset(new uint8_t[bytes]);
  size_ = bytes;
}

PageMemory::~PageMemory() {
  Release();
}

PageMemory::PageMemory(PageMemory&& other) noexcept
    : block_(std::move(other.block_)), size_(std::exchange(other.size_, 0)) {}

PageMemory& PageMemory::operator=(PageMemory&& other) noexcept {
  if (this != &other) {
    Release();
    block_ = std::move(other.block_);
    size_ = std::exchange(other.size_, 0);
  }
  return *this;
}

void PageMemory::Release() {
  std::unique_ptr<uint8_t[]> block = std::move(block_);
  const size_t size = std::exchange(size_, 0);
  if (!block) return;
  Kept& kept = KeptBlocks();
  const std::lock_guard guard(kept.lock);
  if (kept.bytes + size > kKeptBytes) return;
  try {
    kept.blocks.push_back({std::move(block), size});
    kept.bytes += size;
  } catch (const std::bad_alloc&) {
    // Not kept: the block goes back to the system.
  }
}

}  // namespace quillo
