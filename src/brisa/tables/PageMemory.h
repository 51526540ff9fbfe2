#pragma once
// Memory for the pages of records caches, kept for reuse when a cache lets
// go of it. A table opened again, or a cache set up anew, takes pages back
// without asking the system for fresh memory: large blocks would otherwise
// come from the system each time and be faulted in page by page. At most
// kKeptBytes are kept; blocks hold undefined bytes when taken.

#include <cstddef>
#include <cstdint>
#include <memory>

namespace quillo {

class PageMemory {
 public:
  static constexpr size_t kKeptBytes = size_t{128} << 20;

  PageMemory() = default;
  // A block of at least bytes; raises std::bad_alloc when there is none.
  explicit PageMemory(size_t bytes);
  ~PageMemory();
  PageMemory(PageMemory&& other) noexcept;
  PageMemory& operator=(PageMemory&& other) noexcept;
  PageMemory(const PageMemory&) = delete;
  PageMemory& operator=(const PageMemory&) = delete;

  uint8_t* data() const { return block_.get(); }
  size_t size() const { return size_; }

 private:
  void Release();

  std::unique_ptr<uint8_t[]> block_;
  size_t size_ = 0;
};

}  // namespace quillo
