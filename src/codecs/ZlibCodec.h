#pragma once
// Whole-buffer zlib streams for compression mode 1.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace quillo {

// The largest plain or compressed buffer handled: sizes are 32-bit in stored data.
constexpr size_t kMaxCodecBufferSize = 0x7FFFFFFF;

// One zlib stream at deflate level 1, window 15, memory level 8, default
// strategy; for data whose middle 16 KiB level 1 shrinks by less than a
// thirty-second, one in stored blocks (level 0) instead. Bytes is
// std::string or std::vector<uint8_t>; out is replaced.
template <class Bytes>
bool DeflateLevel1(const uint8_t* in, size_t inSize, Bytes& out);

// One zlib stream holding the data in stored blocks of at most 65,535 bytes
// (what deflate level 0 writes), made without deflate's copying.
template <class Bytes>
void StoreInZlibStream(const uint8_t* in, size_t inSize, Bytes& out);

// Inflates one zlib stream into a buffer that starts at the expected size and
// grows by the input length rounded up to 256 while inflate needs room. The
// buffer never grows past what the input can hold (deflate packs at most
// 1032 bytes into one) nor past kMaxCodecBufferSize. False unless the
// stream is complete and intact; bytes after its end are ignored.
bool InflateGrowing(const uint8_t* in, size_t inSize, size_t expectedSize, std::string& out);

}  // namespace quillo
