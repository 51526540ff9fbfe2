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
// The zlib wrapper as zlib writes it at levels 0 and 1: a 2-byte header
// (deflate, 32 KiB window, the fastest levels, no dictionary) and after the
// data the Adler-32 of the plain bytes, high byte first. The kept streams
// deflate and inflate raw and the wrapper is ours: our Adler-32 is the
// faster one.
constexpr uint8_t kZlibHeader[] = {0x78, 0x01};
constexpr size_t kZlibHeaderSize = sizeof kZlibHeader;
constexpr size_t kAdlerSize = 4;
constexpr int kRawWindowBits = -kWindowBits;
// A stored stream: blocks of at most 65,535 bytes behind a byte of flags
// and the length and its complement.
constexpr size_t kMaxStoredBlock = 65535;
constexpr size_t kStoredBlockHeaderSize = 5;

size_t StoredBlocks(size_t inSize) {
  return std::max<size_t>(1, (inSize + kMaxStoredBlock - 1) / kMaxStoredBlock);
}

void StoreAdler(uint8_t* out, uint32_t adler) {
  out[0] = static_cast<uint8_t>(adler >> 24);
  out[1] = static_cast<uint8_t>(adler >> 16);
  out[2] = static_cast<uint8_t>(adler >> 8);
  out[3] = static_cast<uint8_t>(adler);
}

// A zlib header inflate takes: deflate, a window of at most 32 KiB, the
// check bits right, no preset dictionary.
bool ZlibHeaderOk(const uint8_t* header) {
  return (header[0] & 0x0F) == Z_DEFLATED && (header[0] >> 4) <= 7 && (header[1] & 0x20) == 0 &&
         (header[0] * 256u + header[1]) % 31 == 0;
}

}  // namespace

void ZlibDeflater::StreamEnd::operator()(z_stream_s* stream) const {
  deflateEnd(stream);
  delete stream;
}

ZlibDeflater::ZlibDeflater() {
  auto* stream = new z_stream{};
  if (deflateInit2(stream, kLevel, Z_DEFLATED, kRawWindowBits, kMemoryLevel, Z_DEFAULT_STRATEGY) !=
      Z_OK) {
    delete stream;
    return;
  }
  stream_.reset(stream);
}

ZlibDeflater::~ZlibDeflater() = default;

size_t ZlibDeflater::Bound(size_t inSize) {
  if (!stream_ || inSize > kMaxCodecBufferSize) return 0;
  return std::max<size_t>(
      kZlibHeaderSize + deflateBound(stream_.get(), static_cast<uLong>(inSize)) + kAdlerSize,
      StoredStreamSize(inSize));
}

size_t ZlibDeflater::DeflateAt(const uint8_t* in, size_t inSize, uint8_t* out, size_t room) {
  z_stream& stream = *stream_;
  if (room < kZlibHeaderSize + kAdlerSize || deflateReset(&stream) != Z_OK) return 0;
  std::memcpy(out, kZlibHeader, kZlibHeaderSize);
  stream.next_in = const_cast<Bytef*>(in);
  stream.avail_in = static_cast<uInt>(inSize);
  stream.next_out = out + kZlibHeaderSize;
  stream.avail_out =
      static_cast<uInt>(std::min(room - kZlibHeaderSize - kAdlerSize, kMaxCodecBufferSize));
  if (deflate(&stream, Z_FINISH) != Z_STREAM_END) return 0;
  StoreAdler(out + kZlibHeaderSize + stream.total_out, Adler32Update(1, in, inSize));
  return kZlibHeaderSize + stream.total_out + kAdlerSize;
}

size_t ZlibDeflater::DeflateLevel1(const uint8_t* in, size_t inSize, uint8_t* out, size_t room) {
  const size_t bound = Bound(inSize);
  if (bound == 0 || room < bound) return 0;
  // Data that deflate cannot shrink (a JPEG, an MP3) is stored in stored
  // blocks: level 1 would spend its time searching for matches it does not
  // find (thirty times longer) and still end a little larger. The probe's
  // result is written where the value's goes next.
  if (inSize > kProbeSize) {
    const size_t probe = DeflateAt(in + (inSize - kProbeSize) / 2, kProbeSize, out, room);
    if (probe == 0) return 0;
    if (probe > kProbeSize - kProbeSize / kWorthwhileShare) {
      StoreInZlibStream(in, inSize, out);
      return StoredStreamSize(inSize);
    }
  }
  return DeflateAt(in, inSize, out, room);
}

void ZlibInflater::StreamEnd::operator()(z_stream_s* stream) const {
  inflateEnd(stream);
  delete stream;
}

ZlibInflater::ZlibInflater() {
  auto* stream = new z_stream{};
  if (inflateInit2(stream, kRawWindowBits) != Z_OK) {
    delete stream;
    return;
  }
  stream_.reset(stream);
}

ZlibInflater::~ZlibInflater() = default;

bool ZlibInflater::InflateExact(const uint8_t* in, size_t inSize, uint8_t* out, size_t size) {
  if (!stream_ || inSize < kZlibHeaderSize || inSize > kMaxCodecBufferSize ||
      size > kMaxCodecBufferSize || !ZlibHeaderOk(in))
    return false;
  z_stream& stream = *stream_;
  if (inflateReset(&stream) != Z_OK) return false;
  stream.next_in = const_cast<Bytef*>(in + kZlibHeaderSize);
  stream.avail_in = static_cast<uInt>(inSize - kZlibHeaderSize);
  stream.next_out = out;
  stream.avail_out = static_cast<uInt>(size);
  if (inflate(&stream, Z_FINISH) != Z_STREAM_END || stream.total_out != size ||
      stream.avail_in < kAdlerSize)
    return false;
  uint8_t adler[kAdlerSize];
  StoreAdler(adler, Adler32Update(1, out, size));
  return std::memcmp(stream.next_in, adler, kAdlerSize) == 0;
}

size_t MaxInflatedSize(size_t inSize) {
  if (inSize > kMaxCodecBufferSize) return kMaxCodecBufferSize;
  return std::min(kMaxCodecBufferSize, inSize * kMaxInflateRatio + kRatioSlack);
}

template <class Bytes>
bool DeflateLevel1(const uint8_t* in, size_t inSize, Bytes& out) {
  ZlibDeflater deflater;
  const size_t room = deflater.Bound(inSize);
  if (room == 0) return false;
  out.resize(room);
  const size_t length =
      deflater.DeflateLevel1(in, inSize, reinterpret_cast<uint8_t*>(out.data()), out.size());
  out.resize(length);
  return length > 0;
}

template bool DeflateLevel1(const uint8_t*, size_t, std::string&);
template bool DeflateLevel1(const uint8_t*, size_t, std::vector<uint8_t>&);

size_t StoredStreamSize(size_t inSize) {
  return kZlibHeaderSize + StoredBlocks(inSize) * kStoredBlockHeaderSize + inSize + kAdlerSize;
}

void StoreInZlibStream(const uint8_t* in, size_t inSize, uint8_t* out) {
  std::memcpy(out, kZlibHeader, kZlibHeaderSize);
  out += kZlibHeaderSize;
  size_t at = 0;
  do {
    const auto length = static_cast<uint16_t>(std::min(kMaxStoredBlock, inSize - at));
    const bool last = at + length == inSize;
    out[0] = last ? 1 : 0;  // BFINAL, then BTYPE 00: stored
    StoreLE<uint16_t>(out + 1, length);
    StoreLE<uint16_t>(out + 3, static_cast<uint16_t>(~length));
    out += kStoredBlockHeaderSize;
    if (length > 0) std::memcpy(out, in + at, length);
    out += length;
    at += length;
  } while (at < inSize);
  StoreAdler(out, Adler32Update(1, in, inSize));
}

void StoreInZlibStream(const uint8_t* in, size_t inSize, std::string& out) {
  out.resize(StoredStreamSize(inSize));
  StoreInZlibStream(in, inSize, reinterpret_cast<uint8_t*>(out.data()));
}

bool InflateGrowing(const uint8_t* in, size_t inSize, size_t expectedSize, std::string& out) {
  if (inSize > kMaxCodecBufferSize) return false;
  const size_t limit = MaxInflatedSize(inSize);
  const size_t step = std::max<size_t>(256, (inSize + 255) / 256 * 256);
  out.assign(std::min(expectedSize, limit), '\0');

  z_stream stream{};
  if (inflateInit2(&stream, kWindowBits) != Z_OK) return false;
  stream.next_in = const_cast<Bytef*>(in);
  stream.avail_in = static_cast<uInt>(inSize);
  int result = Z_OK;
  while (true) {
    stream.next_out = reinterpret_cast<Bytef*>(out.data()) + stream.total_out;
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
