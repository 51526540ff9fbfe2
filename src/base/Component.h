#pragma once
// TComponent: a named object that may have an owner. An owner lists the
// components it owns and destroys them (the last one first) when it goes; a
// component destroyed on its own leaves its owner's list. Components without
// an owner belong to whoever made them. One thread at a time.

#include <string>
#include <vector>

namespace quillo {

class TComponent {
 public:
  explicit TComponent(TComponent* owner = nullptr);
  virtual ~TComponent();
  TComponent(const TComponent&) = delete;
  TComponent& operator=(const TComponent&) = delete;

  const std::string& Name() const { return name_; }
  virtual void SetName(const std::string& name) { name_ = name; }
  TComponent* Owner() const { return owner_; }
  // The owned components, in the order they were made.
  const std::vector<TComponent*>& Components() const { return components_; }

  // Destroys every owned component, the last one first. A derived owner calls
  // it first thing in its destructor when its components reach back to it.
  void DestroyComponents();

 private:
  TComponent* owner_;
  std::string name_;
  std::vector<TComponent*> components_;
};

}  // namespace quillo
