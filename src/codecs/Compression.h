#pragma once
// The buffer compression front end of blob values. A one-byte mode, the
// table's compression level, picks the method:
//   0 clNone     the bytes as they are (compressing only; never decompressed)
//   1 clFastest  one zlib stream, deflate level 1, window 15, memory level 8
//   2 clDefault  PPMd variant G in chunks of 819200 bytes, order 5, 20 MiB
//   3 clMax      the same in chunks of 1638400 bytes, order 16, 50 MiB
// Failures are results, not exceptions; the one exception is a missing input
// buffer when compressing. Sizes are 32-bit in stored data, so inputs and
// outputs beyond 2^31 - 1 bytes fail.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "base/ScratchBuffer.h"
#include "codecs/ZlibCodec.h"

namespace quillo {

enum TCompressionLevel : uint8_t { clNone = 0, clFastest = 1, clDefault = 2, clMax = 3 };

// Compresses inSize bytes into outBuf (replaced; empty after a failure). False for a mode above 3,
// an empty result, or any failure inside the compressor. Raises Exception
// "koCompressBuffer - inBuf = nil" when inBuf is null.
bool koCompressBuffer(const void* inBuf, size_t inSize, std::string& outBuf, uint8_t mode);
// The same into a byte vector, for a caller that keeps the result (a write log).
bool koCompressBuffer(const void* inBuf, size_t inSize, std::vector<uint8_t>& outBuf, uint8_t mode);

// Decompresses into outBuf (replaced; empty after a failure). On entry size is the expected plain
// size (0 or less fails at once); on return it is the produced length, which
// the caller compares with the expected one. False for mode 0, a mode above
// 3, damaged input, or a produced length below 1.
bool koDecompressBuffer(const void* inBuf, size_t inSize, std::string& outBuf, uint8_t mode,
                        int64_t& size);

// The same front end for one value after another: zlib's streams and the
// output room are kept from one value to the next, and a value is inflated
// straight into the caller's buffer. Results are byte for byte those of the
// functions above. Not thread-safe.
class ValueCodec {
 public:
  // As koCompressBuffer; the result lies in Output() until the next call.
  bool Compress(const void* inBuf, size_t inSize, uint8_t mode);
  std::span<uint8_t> Output() { return {output_.Data(), outputSize_}; }
  // Decompresses into exactly size bytes at out. False as koDecompressBuffer
  // does, and when the data holds another number of bytes.
  bool DecompressInto(const void* inBuf, size_t inSize, uint8_t mode, void* out, size_t size);
  // The largest plain size that inSize bytes packed by the mode can hold: a
  // stored plain size above it is damage, refused before room is made for it.
  static size_t MaxPlainSize(size_t inSize, uint8_t mode);
  // Frees the output room when it is larger than keep bytes.
  void Trim(size_t keep) { output_.Trim(keep); }

 private:
  ZlibDeflater deflater_;
  ZlibInflater inflater_;
  ScratchBuffer output_;
  size_t outputSize_ = 0;
};

// Modes 2 and 3 keep their models' memory (20 or 50 MiB each) between calls;
// this frees what no call is using now. The engine calls it when its last
// table closes and when it stops.
void ReleaseCompressionMemory();

}  // namespace quillo
