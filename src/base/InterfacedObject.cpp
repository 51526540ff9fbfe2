/*
 * Implements the atomic count: the _Release that reaches zero deletes the object, and Free deletes
 * only at a count of zero.
 */
#include "base/InterfacedObject.h"

#include "base/Exception.h"

namespace quillo {

int32_t InterfacedObject::_AddRef() noexcept {
  return ++refCount_;
}

int32_t InterfacedObject::_Release() noexcept {
  const int32_t count = --refCount_;
  if (count == 0) delete this;
  return count;
}

void InterfacedObject::Free() {
  if (refCount_.load() != 0) throw Exception("TxInterfacedObject Invalid Pointer");
  delete this;
}

}  // namespace quillo
