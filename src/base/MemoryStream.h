#pragma once
// TMemoryStream: a growable in-memory stream. Seeking past the end is allowed;
// a write there fills the gap with zeros.

#include <string>
#include <string_view>
#include <vector>

#include "base/Stream.h"

namespace quillo {

class TMemoryStream : public TStream {
 public:
  TMemoryStream() = default;
  explicit TMemoryStream(std::string_view bytes);

  int64_t Read(void* buffer, int64_t count) override;
  int64_t Write(const void* buffer, int64_t count) override;
  int64_t Seek(int64_t offset, SeekOrigin origin) override;
  void SetSize(int64_t size) override;
  int64_t Size() override { return static_cast<int64_t>(data_.size()); }

  const char* Memory() const { return data_.data(); }
  // For filling the stream's bytes in place (after SetSize).
  char* Memory() { return data_.data(); }
  std::string_view Bytes() const { return {data_.data(), data_.size()}; }
  void Clear();

  void LoadFromStream(TStream& source);  // replaces the content with the whole source
  void SaveToStream(TStream& target) const;
  void LoadFromFile(const std::string& fileName);
  void SaveToFile(const std::string& fileName) const;

 private:
  std::vector<char> data_;
  int64_t position_ = 0;
};

}  // namespace quillo
