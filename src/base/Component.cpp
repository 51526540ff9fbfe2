#include "base/Component.h"

#include <algorithm>

namespace quillo {

TComponent::TComponent(TComponent* owner) : owner_(owner) {
  if (owner_ != nullptr) owner_->components_.push_back(this);
}

TComponent::~TComponent() {
  DestroyComponents();
  if (owner_ != nullptr) std::erase(owner_->components_, this);
}

void TComponent::DestroyComponents() {
  // Each owned component leaves the list as it is destroyed.
  while (!components_.empty()) delete components_.back();
}

}  // namespace quillo
