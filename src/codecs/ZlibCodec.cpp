#include "codecs/ZlibCodec.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

#include "base/LittleEndian.h"
#include "codecs/Checksums.h"

namespace quillo {
namespace {

constexpr int kLevel = 1;
// How much of a value shows whether deflate shrinks it (taken from its
// middle: a picture's or a song's headers shrink well, its body does not),
// and by how much at least (a thirty-second) it must.
constexpr size_t kProbeSize = 16 * 1024;
constexpr size_t kWorthwhileShare = 32;
constexpr int kWindowBits = 15;
constexpr int kMemoryLevel = 8;
// Deflate's best case: a 258-byte match costs at least two bits.
constexpr size_t kMaxInflateRatio = 1032;
// Slack for the stream's own bytes (header, trailer, block headers) on tiny inputs.
constexpr size_t kRatioSlack = 64;
// A stored stream: the header of a 32 KiB window at level 0, blocks of at
// most 65,535 bytes behind a byte of flags and the length and its
// complement, and the Adler-32 of the data, high byte first.
constexpr uint8_t kStoredHeader[] = {0x78, 0x01};
constexpr size_t kMaxStoredBlock = 65535;
constexpr size_t kStoredBlockHeaderSize = 5;
constexpr size_t kAdlerSize = 4;

template <class Bytes>
Bytef* BytesOf(Bytes& s) {
  return reinterpret_cast<Bytef*>(s.data());
}

// Appends within the reserved room; a block of at most 64 KiB is cleared
// in the cache before the copy, which costs little beside the copy itself.
template <class Bytes>
void AppendBytes(Bytes& out, const uint8_t* bytes, size_t count) {
  if (count == 0) return;
  const size_t at = out.size();
  out.resize(at + count);
  std::memcpy(out.data() + at, bytes, count);
}

}  // namespace

namespace {

template <class Bytes>
bool DeflateAt(int level, const uint8_t* in, size_t inSize, Bytes& out) {
  z_stream stream{};
  if (deflateInit2(&stream, level, Z_DEFLATED, kWindowBits, kMemoryLevel, Z_DEFAULT_STRATEGY) !=
      Z_OK)
    return false;
  out.resize(deflateBound(&stream, static_cast<uLong>(inSize)));
  stream.next_in = const_cast<Bytef*>(in);
  stream.avail_in = static_cast<uInt>(inSize);
  stream.next_out = BytesOf(out);
  stream.avail_out = static_cast<uInt>(out.size());
  const int result = deflate(&stream, Z_FINISH);
  out.resize(stream.total_out);
  deflateEnd(&stream);
  return result == Z_STREAM_END;
}

}  // namespace

template <class Bytes>
bool DeflateLevel1(const uint8_t* in, size_t inSize, Bytes& out) {
  if (inSize > kMaxCodecBufferSize) return false;
  // Data that deflate cannot shrink (a JPEG, an MP3) is stored in stored
  // blocks: level 1 would spend its time searching for matches it does not
  // find (thirty times longer) and still end a little larger.
  if (inSize > kProbeSize) {
    if (!DeflateAt(kLevel, in + (inSize - kProbeSize) / 2, kProbeSize, out)) return false;
    if (out.size() > kProbeSize - kProbeSize / kWorthwhileShare) {
      StoreInZlibStream(in, inSize, out);
      return true;
    }
  }
  return DeflateAt(kLevel, in, inSize, out);
}

template <class Bytes>
void StoreInZlibStream(const uint8_t* in, size_t inSize, Bytes& out) {
  const size_t blocks = std::max<size_t>(1, (inSize + kMaxStoredBlock - 1) / kMaxStoredBlock);
  out.clear();
  out.reserve(sizeof kStoredHeader + blocks * kStoredBlockHeaderSize + inSize + kAdlerSize);
  AppendBytes(out, kStoredHeader, sizeof kStoredHeader);
  size_t at = 0;
  do {
    const auto length = static_cast<uint16_t>(std::min(kMaxStoredBlock, inSize - at));
    const bool last = at + length == inSize;
    uint8_t blockHeader[kStoredBlockHeaderSize];
    blockHeader[0] = last ? 1 : 0;  // BFINAL, then BTYPE 00: stored
    StoreLE<uint16_t>(blockHeader + 1, length);
    StoreLE<uint16_t>(blockHeader + 3, static_cast<uint16_t>(~length));
    AppendBytes(out, blockHeader, sizeof blockHeader);
    AppendBytes(out, in + at, length);
    at += length;
  } while (at < inSize);
  const uint32_t adler = Adler32Update(1, in, inSize);
  const uint8_t trailer[kAdlerSize] = {static_cast<uint8_t>(adler >> 24),
                                       static_cast<uint8_t>(adler >> 16),
                                       static_cast<uint8_t>(adler >> 8),
                                       static_cast<uint8_t>(adler)};
  AppendBytes(out, trailer, sizeof trailer);
}

template bool DeflateLevel1(const uint8_t*, size_t, std::string&);
template bool DeflateLevel1(const uint8_t*, size_t, std::vector<uint8_t>&);
template void StoreInZlibStream(const uint8_t*, size_t, std::string&);
template void StoreInZlibStream(const uint8_t*, size_t, std::vector<uint8_t>&);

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
    stream.next_out = BytesOf(out) + stream.total_out;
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
