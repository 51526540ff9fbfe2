#include "base/InterfacedObject.h"

#include "base/Exception.h"

namespace quillo {

int32_t TxInterfacedObject::_AddRef() noexcept { return ++refCount_; }

int32_t TxInterfacedObject::_Release() noexcept {
  const int32_t count = --refCount_;
  if (count == 0) delete this;
  return count;
}

void TxInterfacedObject::Free() {
  if (refCount_.load() != 0) throw Exception("TxInterfacedObject Invalid Pointer");
  delete this;
}

}  // namespace quillo
