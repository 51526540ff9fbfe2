/*
 * Routes a buffer by its mode byte to a plain copy, a level-1 zlib deflate or inflate, or chunked
 * PPMd. The free functions run each direction through Guarded, so a thrown exception, a false
 * result and an empty result all become false with empty output. ValueCodec follows the same rules
 * but keeps its zlib streams and output room between values, and for mode 1 inflates straight into
 * the caller's memory. ReleaseCompressionMemory frees the PPMd models kept between calls.
 */
#include "codecs/Compression.h"

#include <cstring>

#include "base/Exception.h"
#include "codecs/PpmdChunks.h"
#include "codecs/PpmdModelPool.h"
#include "codecs/ZlibCodec.h"

namespace quillo {
namespace {

bool PpmdInto(const uint8_t* in, size_t inSize, std::string& out, uint8_t mode) {
  return PpmdCompress(in, inSize, out, PpmdModeOf(mode));
}

// PpmdCompress writes to a string, so the vector form packs into one and copies the bytes across.
bool PpmdInto(const uint8_t* in, size_t inSize, std::vector<uint8_t>& out, uint8_t mode) {
  std::string packed;
  if (!PpmdCompress(in, inSize, packed, PpmdModeOf(mode))) return false;
  out.assign(packed.begin(), packed.end());
  return true;
}

template <class Bytes>
bool Compress(const uint8_t* in, size_t inSize, Bytes& out, uint8_t mode) {
  switch (mode) {
    case clNone:
      // The copy and PPMd modes refuse inputs above kMaxCodecBufferSize here. Mode 1 does no size
      // check at this point.
      if (inSize > kMaxCodecBufferSize) return false;
      out.assign(in, in + inSize);
      return true;
    case clFastest:
      return DeflateLevel1(in, inSize, out);
    case clDefault:
    case clMax:
      return inSize <= kMaxCodecBufferSize && PpmdInto(in, inSize, out, mode);
    default:
      return false;
  }
}

bool Decompress(const uint8_t* in, size_t inSize, std::string& out, uint8_t mode,
                size_t expectedSize) {
  switch (mode) {
    case clFastest:
      return InflateGrowing(in, inSize, expectedSize, out);
    case clDefault:
    case clMax:
      return PpmdDecompress(in, inSize, expectedSize, out, PpmdModeOf(mode));
    default:  // clNone data is never decompressed
      return false;
  }
}

// Runs one direction; an exception is a failure, and a failure leaves no output.
template <class Bytes, class Work>
bool Guarded(Bytes& out, Work work) {
  out.clear();
  bool ok = false;
  try {
    ok = work();
  } catch (...) {
    ok = false;
  }
  // Success needs at least one output byte, so an empty input in mode 0 returns false even though
  // the copy succeeded.
  if (!ok) out.clear();
  return !out.empty();
}

template <class Bytes>
bool CompressGuarded(const void* inBuf, size_t inSize, Bytes& outBuf, uint8_t mode) {
  if (!inBuf) throw Exception("koCompressBuffer - inBuf = nil");
  return Guarded(
      outBuf, [&] { return Compress(static_cast<const uint8_t*>(inBuf), inSize, outBuf, mode); });
}

}  // namespace

bool koCompressBuffer(const void* inBuf, size_t inSize, std::string& outBuf, uint8_t mode) {
  return CompressGuarded(inBuf, inSize, outBuf, mode);
}

bool koCompressBuffer(const void* inBuf, size_t inSize, std::vector<uint8_t>& outBuf,
                      uint8_t mode) {
  return CompressGuarded(inBuf, inSize, outBuf, mode);
}

bool koDecompressBuffer(const void* inBuf, size_t inSize, std::string& outBuf, uint8_t mode,
                        int64_t& size) {
  // A non-positive expected size or a null input fails before any decoding, and the produced size
  // is reported as 0.
  if (size <= 0 || !inBuf) {
    outBuf.clear();
    size = 0;
    return false;
  }
  const size_t expectedSize = static_cast<size_t>(size);
  const bool ok = Guarded(outBuf, [&] {
    return Decompress(static_cast<const uint8_t*>(inBuf), inSize, outBuf, mode, expectedSize);
  });
  // After a failure Guarded has emptied outBuf, so size comes back as 0.
  size = static_cast<int64_t>(outBuf.size());
  return ok;
}

bool ValueCodec::Compress(const void* inBuf, size_t inSize, uint8_t mode) {
  if (!inBuf) throw Exception("koCompressBuffer - inBuf = nil");
  const auto* in = static_cast<const uint8_t*>(inBuf);
  // Resetting first means an early return or a caught exception leaves Output() empty.
  outputSize_ = 0;
  try {
    switch (mode) {
      case clNone:
        if (inSize > kMaxCodecBufferSize) return false;
        // An empty input skips the copy, leaves outputSize_ at 0 and so returns false, the same as
        // koCompressBuffer.
        if (inSize > 0) std::memcpy(output_.Room(inSize), in, inSize);
        outputSize_ = inSize;
        break;
      case clFastest: {
        const size_t room = deflater_.Bound(inSize);
        // A zero bound means the deflater can give no room for this input, so the call fails
        // before writing.
        if (room == 0) return false;
        outputSize_ = deflater_.DeflateLevel1(in, inSize, output_.Room(room), room);
        break;
      }
      case clDefault:
      case clMax: {
        std::string packed;
        if (inSize > kMaxCodecBufferSize || !PpmdInto(in, inSize, packed, mode)) return false;
        std::memcpy(output_.Room(packed.size()), packed.data(), packed.size());
        outputSize_ = packed.size();
        break;
      }
      default:
        return false;
    }
  } catch (...) {
    outputSize_ = 0;
  }
  return outputSize_ > 0;
}

bool ValueCodec::DecompressInto(const void* inBuf, size_t inSize, uint8_t mode, void* out,
                                size_t size) {
  if (!inBuf || size == 0) return false;
  const auto* in = static_cast<const uint8_t*>(inBuf);
  try {
    // Mode 1 inflates straight into out. The other modes decode into a temporary string and must
    // produce exactly size bytes; mode 0 fails inside Decompress.
    if (mode == clFastest)
      return inflater_.InflateExact(in, inSize, static_cast<uint8_t*>(out), size);
    std::string plain;
    if (!Decompress(in, inSize, plain, mode, size) || plain.size() != size) return false;
    std::memcpy(out, plain.data(), size);
    return true;
  } catch (...) {
    return false;
  }
}

size_t ValueCodec::MaxPlainSize(size_t inSize, uint8_t mode) {
  // Only mode 1 has a bound that depends on the input length. The PPMd modes and the others share
  // the fixed buffer limit.
  return mode == clFastest ? MaxInflatedSize(inSize) : kMaxCodecBufferSize;
}

void ReleaseCompressionMemory() {
  ppmd::ReleaseKeptModels();
}

}  // namespace quillo
