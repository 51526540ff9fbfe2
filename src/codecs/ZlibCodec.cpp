#include "codecs/ZlibCodec.h"

#include <zlib.h>

#include <algorithm>

namespace quillo {
namespace {

constexpr int kLevel = 1;
constexpr int kStoredLevel = 0;
// How much of a value shows whether deflate shrinks it, and by how much at
// least (a thirty-second) it must.
constexpr size_t kProbeSize = 16 * 1024;
constexpr size_t kWorthwhileShare = 32;
constexpr int kWindowBits = 15;
constexpr int kMemoryLevel = 8;
// Deflate's best case: a 258-byte match costs at least two bits.
constexpr size_t kMaxInflateRatio = 1032;
// Slack for the stream's own bytes (header, trailer, block headers) on tiny inputs.
constexpr size_t kRatioSlack = 64;

Bytef* Bytes(std::string& s) {
  return reinterpret_cast<Bytef*>(s.data());
}

}  // namespace

namespace {

bool DeflateAt(int level, const uint8_t* in, size_t inSize, std::string& out) {
  z_stream stream{};
  if (deflateInit2(&stream, level, Z_DEFLATED, kWindowBits, kMemoryLevel, Z_DEFAULT_STRATEGY) !=
      Z_OK)
    return false;
  out.resize(deflateBound(&stream, static_cast<uLong>(inSize)));
  stream.next_in = const_cast<Bytef*>(in);
  stream.avail_in = static_cast<uInt>(inSize);
  stream.next_out = Bytes(out);
  stream.avail_out = static_cast<uInt>(out.size());
  const int result = deflate(&stream, Z_FINISH);
  out.resize(stream.total_out);
  deflateEnd(&stream);
  return result == Z_STREAM_END;
}

}  // namespace

bool DeflateLevel1(const uint8_t* in, size_t inSize, std::string& out) {
  if (inSize > kMaxCodecBufferSize) return false;
  // Data that deflate cannot shrink (a JPEG, an MP3) is stored in stored
  // blocks: level 1 would spend its time searching for matches it does not
  // find (thirty times longer) and still end a little larger.
  if (inSize > kProbeSize) {
    if (!DeflateAt(kLevel, in, kProbeSize, out)) return false;
    if (out.size() > kProbeSize - kProbeSize / kWorthwhileShare)
      return DeflateAt(kStoredLevel, in, inSize, out);
  }
  return DeflateAt(kLevel, in, inSize, out);
}

bool InflateGrowing(const uint8_t* in, size_t inSize, size_t expectedSize, std::string& out) {
  if (inSize > kMaxCodecBufferSize) return false;
  const size_t limit = std::min(kMaxCodecBufferSize, inSize * kMaxInflateRatio + kRatioSlack);
  const size_t step = std::max<size_t>(256, (inSize + 255) / 256 * 256);
  out.assign(std::min(expectedSize, limit), '\0');

  z_stream stream{};
  if (inflateInit2(&stream, kWindowBits) != Z_OK) return false;
  stream.next_in = const_cast<Bytef*>(in);
  stream.avail_in = static_cast<uInt>(inSize);
  int result = Z_OK;
  while (true) {
    stream.next_out = Bytes(out) + stream.total_out;
    stream.avail_out = static_cast<uInt>(out.size() - stream.total_out);
    result = inflate(&stream, Z_NO_FLUSH);
    if (result != Z_OK && result != Z_BUF_ERROR) break;
    // Out of input before the end of the stream: it was cut short.
    if (stream.avail_out > 0 || out.size() >= limit) break;
    out.resize(std::min(out.size() + step, limit));
  }
  out.resize(stream.total_out);
  inflateEnd(&stream);
  return result == Z_STREAM_END;
}

}  // namespace quillo
