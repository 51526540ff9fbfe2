#include "codecs/PpmdModelPool.h"

#include <algorithm>
#include <mutex>
#include <utility>
#include <vector>

namespace quillo::ppmd {
namespace {

// More idle models than this are freed when given back, and so is a model
// whose heap is larger than the modes use (a foreign stream may ask for up to
// 256 MiB).
constexpr size_t kMaxKeptModels = 4;
constexpr uint32_t kMaxKeptMemory = 50u << 20;

struct Pool {
  std::mutex lock;
  std::vector<std::unique_ptr<Model>> idle;
};

Pool& ThePool() {
  static Pool pool;
  return pool;
}

}  // namespace

BorrowedModel::BorrowedModel(uint32_t memoryBytes) {
  Pool& pool = ThePool();
  {
    std::lock_guard guard(pool.lock);
    if (!pool.idle.empty()) {
      auto it = std::find_if(pool.idle.begin(), pool.idle.end(),
                             [&](const auto& kept) { return kept->MemoryBytes() == memoryBytes; });
      if (it == pool.idle.end()) it = pool.idle.end() - 1;
      model_ = std::move(*it);
      pool.idle.erase(it);
    }
  }
  if (!model_) model_ = std::make_unique<Model>();
}

BorrowedModel::~BorrowedModel() {
  Pool& pool = ThePool();
  std::lock_guard guard(pool.lock);
  // A model not kept is freed after the lock is let go.
  if (pool.idle.size() < kMaxKeptModels && model_->MemoryBytes() <= kMaxKeptMemory)
    pool.idle.push_back(std::move(model_));
}

void ReleaseKeptModels() {
  std::vector<std::unique_ptr<Model>> released;
  Pool& pool = ThePool();
  {
    std::lock_guard guard(pool.lock);
    released.swap(pool.idle);
  }
}

}  // namespace quillo::ppmd
