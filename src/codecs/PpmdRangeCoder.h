#pragma once
// The carry-less range coder of the PPM streams: 32-bit low and range.

#include <cstddef>
#include <cstdint>

namespace quillo::ppmd {

constexpr uint32_t kTop = 1u << 24, kBot = 1u << 15;

// Shifts a byte out of the top of the interval whenever the top byte is
// settled or the range falls below 2^15 (then cut to the rest of the current
// 2^15 block); `shifted` gets each byte before it leaves.
template <class OnShift>
inline void NormalizeInterval(uint32_t& low, uint32_t& range, OnShift shifted) {
  for (;;) {
    if ((low ^ (low + range)) >= kTop) {
      if (range >= kBot) break;
      range = (0u - low) & (kBot - 1);
    }
    shifted(static_cast<uint8_t>(low >> 24));
    range <<= 8;
    low <<= 8;
  }
}

class RangeEncoder {
 public:
  // Writes into [out, out + capacity); overflowing marks the encoder failed.
  RangeEncoder(uint8_t* out, size_t capacity) : out_(out), capacity_(capacity) {}

  void Encode(uint32_t low, uint32_t high, uint32_t total) {
    range_ /= total;
    low_ += low * range_;
    range_ *= high - low;
  }
  void EncodeShift(uint32_t low, uint32_t high, int shift) {
    range_ >>= shift;
    low_ += low * range_;
    range_ *= high - low;
  }
  void Normalize() {
    NormalizeInterval(low_, range_, [this](uint8_t top) { Put(top); });
  }
  void Flush() {
    for (int i = 0; i < 4; ++i, low_ <<= 8) Put(static_cast<uint8_t>(low_ >> 24));
  }
  size_t Written() const { return written_; }
  bool Overflowed() const { return overflowed_; }

 private:
  void Put(uint8_t byte) {
    if (written_ < capacity_) out_[written_++] = byte;
    else overflowed_ = true;
  }

  uint8_t* out_;
  size_t capacity_, written_ = 0;
  bool overflowed_ = false;
  uint32_t low_ = 0, range_ = 0xFFFFFFFF;
};

class RangeDecoder {
 public:
  // Reads [in, in + size); bytes past the end read as 0xFF.
  RangeDecoder(const uint8_t* in, size_t size) : in_(in), size_(size) {
    for (int i = 0; i < 4; ++i) code_ = (code_ << 8) | Next();
  }

  // Cuts the range into `total` (or 2^shift) equal parts, the counts of the
  // next symbol; Remove must follow.
  void Scale(uint32_t total) { range_ /= total; }
  void ScaleShift(int shift) { range_ >>= shift; }
  // Whether the code lies within the first `parts` parts: count < parts,
  // without dividing for the count.
  bool Below(uint32_t parts) const { return code_ - low_ < parts * range_; }
  void Remove(uint32_t low, uint32_t high) {
    low_ += low * range_;
    range_ *= high - low;
  }
  void Normalize() {
    NormalizeInterval(low_, range_, [this](uint8_t) { code_ = (code_ << 8) | Next(); });
  }

 private:
  uint32_t Next() { return pos_ < size_ ? in_[pos_++] : 0xFFu; }

  const uint8_t* in_;
  size_t size_, pos_ = 0;
  uint32_t low_ = 0, code_ = 0, range_ = 0xFFFFFFFF;
};

}  // namespace quillo::ppmd
