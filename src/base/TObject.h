#pragma once
// Root of the objects a container may own polymorphically (a string list's
// per-line objects, for instance).

namespace quillo {

class TObject {
 public:
  TObject() = default;
  TObject(const TObject&) = delete;
  TObject& operator=(const TObject&) = delete;
  virtual ~TObject() = default;
};

}  // namespace quillo
