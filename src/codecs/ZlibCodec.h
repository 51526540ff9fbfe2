#pragma once
// Whole-buffer zlib streams for compression mode 1.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct z_stream_s;

namespace quillo {

// The largest plain or compressed buffer handled: sizes are 32-bit in stored data.
constexpr size_t kMaxCodecBufferSize = 0x7FFFFFFF;

// Level 1 deflate of one buffer after another over one kept zlib stream,
// reset between buffers, so each result is what a fresh stream makes. Not
// thread-safe.
class ZlibDeflater {
 public:
  ZlibDeflater();
  ~ZlibDeflater();
  ZlibDeflater(const ZlibDeflater&) = delete;
  ZlibDeflater& operator=(const ZlibDeflater&) = delete;

  // The room DeflateLevel1 needs for inSize bytes; 0 when inSize is too large.
  size_t Bound(size_t inSize);
  // One zlib stream at deflate level 1, window 15, memory level 8, default
  // strategy; for data whose middle 16 KiB level 1 shrinks by less than a
  // thirty-second, one in stored blocks (level 0) instead. Out holds room
  // bytes, at least Bound(inSize). Returns the length written, 0 on failure.
  size_t DeflateLevel1(const uint8_t* in, size_t inSize, uint8_t* out, size_t room);

 private:
  struct StreamEnd {
    void operator()(z_stream_s* stream) const;
  };
  size_t DeflateAt(const uint8_t* in, size_t inSize, uint8_t* out, size_t room);

  std::unique_ptr<z_stream_s, StreamEnd> stream_;
};

// Inflates one zlib stream after another over one kept zlib stream. Not
// thread-safe.
class ZlibInflater {
 public:
  ZlibInflater();
  ~ZlibInflater();
  ZlibInflater(const ZlibInflater&) = delete;
  ZlibInflater& operator=(const ZlibInflater&) = delete;

  // Inflates into the size bytes at out. False unless the stream is complete
  // and intact and holds exactly size bytes; bytes after its end are ignored.
  bool InflateExact(const uint8_t* in, size_t inSize, uint8_t* out, size_t size);

 private:
  struct StreamEnd {
    void operator()(z_stream_s* stream) const;
  };
  std::unique_ptr<z_stream_s, StreamEnd> stream_;
};

// The most a zlib stream of inSize bytes can inflate to (deflate packs at
// most 1032 bytes into one), never more than kMaxCodecBufferSize.
size_t MaxInflatedSize(size_t inSize);

// ZlibDeflater::DeflateLevel1 into out, which is replaced. Bytes is
// std::string or std::vector<uint8_t>.
template <class Bytes>
bool DeflateLevel1(const uint8_t* in, size_t inSize, Bytes& out);

// The length of a zlib stream holding inSize bytes in stored blocks.
size_t StoredStreamSize(size_t inSize);
// One zlib stream holding the data in stored blocks of at most 65,535 bytes
// (what deflate level 0 writes), made without deflate's copying: the
// StoredStreamSize(inSize) bytes at out.
void StoreInZlibStream(const uint8_t* in, size_t inSize, uint8_t* out);
// The same into out, which is replaced.
void StoreInZlibStream(const uint8_t* in, size_t inSize, std::string& out);

// Inflates one zlib stream into a buffer that starts at the expected size and
// grows by the input length rounded up to 256 while inflate needs room. The
// buffer never grows past MaxInflatedSize(inSize). False unless the stream
// is complete and intact; bytes after its end are ignored.
bool InflateGrowing(const uint8_t* in, size_t inSize, size_t expectedSize, std::string& out);

}  // namespace quillo
