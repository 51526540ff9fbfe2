#pragma once
// The reference-counted object base of the interfaces handed out by the
// settings model (stores, node wrappers, attribute lists).
//
// Every interface derives virtually from IInterface; a class implements one or
// more interfaces by deriving from InterfacedObject and from them. The count
// is atomic, so references may be taken and dropped on any thread.
//
// Lifetime: an object handed out as an interface is destroyed by its last
// Release. An object used only as an object is destroyed with Free(), which
// refuses (raising "TxInterfacedObject Invalid Pointer") while any interface
// reference to it remains.

#include <atomic>
#include <cstdint>
#include <utility>

namespace quillo {

class IInterface {
 public:
  virtual int32_t _AddRef() noexcept = 0;
  virtual int32_t _Release() noexcept = 0;

 protected:
  ~IInterface() = default;
};

class InterfacedObject : public virtual IInterface {
 public:
  InterfacedObject() = default;
  InterfacedObject(const InterfacedObject&) = delete;
  InterfacedObject& operator=(const InterfacedObject&) = delete;

  int32_t _AddRef() noexcept override;
  int32_t _Release() noexcept override;
  int32_t RefCount() const noexcept { return refCount_.load(); }

  // Destroys an object that no interface references any more.
  void Free();

 protected:
  virtual ~InterfacedObject() = default;

 private:
  std::atomic<int32_t> refCount_{0};
};

// An interface reference: adds a reference while it holds the object and
// releases it when it lets go.
template <class I>
class InterfacePtr {
 public:
  InterfacePtr() = default;
  InterfacePtr(std::nullptr_t) {}
  explicit InterfacePtr(I* p) : p_(p) {
    if (p_) p_->_AddRef();
  }
  InterfacePtr(const InterfacePtr& other) : InterfacePtr(other.p_) {}
  InterfacePtr(InterfacePtr&& other) noexcept : p_(std::exchange(other.p_, nullptr)) {}
  template <class J>
  InterfacePtr(const InterfacePtr<J>& other) : InterfacePtr(other.get()) {}
  ~InterfacePtr() { reset(); }

  InterfacePtr& operator=(InterfacePtr other) noexcept {
    std::swap(p_, other.p_);
    return *this;
  }

  void reset() {
    if (I* p = std::exchange(p_, nullptr)) p->_Release();
  }
  I* get() const { return p_; }
  I* operator->() const { return p_; }
  I& operator*() const { return *p_; }
  explicit operator bool() const { return p_ != nullptr; }

 private:
  I* p_ = nullptr;
};

// Queries an object for another of its interfaces; empty when it has none.
template <class To, class From>
InterfacePtr<To> Supports(const InterfacePtr<From>& from) {
  return InterfacePtr<To>(dynamic_cast<To*>(from.get()));
}

}  // namespace quillo
