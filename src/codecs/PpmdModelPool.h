#pragma once
// PPM models kept between calls. A model's heap is 20 or 50 MiB; allocating
// and faulting in a fresh one for every value cost more than coding a small
// value, so each call borrows a kept model and gives it back. Calls running
// at once on several threads borrow one each; a few idle models are kept.

#include <cstdint>
#include <memory>

#include "codecs/PpmdModel.h"

namespace quillo::ppmd {

class BorrowedModel {
 public:
  // A kept model, preferably one whose heap already has `memoryBytes`, or a
  // new one.
  explicit BorrowedModel(uint32_t memoryBytes);
  ~BorrowedModel();  // gives it back
  BorrowedModel(const BorrowedModel&) = delete;
  BorrowedModel& operator=(const BorrowedModel&) = delete;

  Model& operator*() const { return *model_; }

 private:
  std::unique_ptr<Model> model_;
};

// Frees every kept model that is not borrowed now.
void ReleaseKeptModels();

}  // namespace quillo::ppmd
