#pragma once
// Read-ahead for a records cache: a window of the data file's bytes, filled
// by one read, that serves the small reads of pages walking the table in
// order. Only a read that continues where the last one ended fills a whole
// window; a read elsewhere (a search jumping about) reads just its own
// bytes. Any change the table makes to the file (its content stamp) retires
// the window.

#include <cstdint>
#include <vector>

namespace quillo {

class EngineFile;

class TSlotReadAhead {
 public:
  static constexpr int32_t kWindowBytes = 64 * 1024;

  // Copies length bytes at position start of file into dest; false (nothing
  // copied) when the file cannot give them.
  bool Read(EngineFile& file, int64_t start, int32_t length, uint8_t* dest);

 private:
  const EngineFile* file_ = nullptr;
  uint64_t stamp_ = 0;  // the file's content stamp when the window was read
  int64_t windowStart_ = 0;
  int64_t nextStart_ = -1;  // where a read that continues the last one starts
  std::vector<uint8_t> window_;
};

}  // namespace quillo
