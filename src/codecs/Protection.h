#pragma once
// TProtection: the reference-counted base of ciphers and hashes. It may hold
// an inner protection applied after its own work; the chain must never loop.
// Not thread-safe: one object belongs to one thread at a time.

#include "base/InterfacedObject.h"

namespace quillo {

class TProtection : public InterfacedObject {
 public:
  TProtection() = default;
  // Public, so that a protection used for one buffer may live on the stack.
  ~TProtection() override = default;

  TProtection* InnerProtection() const { return inner_.get(); }
  // Raises EProtection when the new chain would lead back to this object.
  void SetInnerProtection(TProtection* inner);

 private:
  InterfacePtr<TProtection> inner_;
};

}  // namespace quillo
