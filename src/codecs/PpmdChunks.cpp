/*
 * Splits the input into chunkSize pieces and encodes each as an independent PPM stream behind a
 * 4-byte little-endian length. Compression writes straight into a string sized for the worst case;
 * decompression walks the same records and appends each stream's output. One borrowed model serves
 * every chunk of a call.
 */
#include "codecs/PpmdChunks.h"

#include <algorithm>

#include "base/LittleEndian.h"
#include "codecs/PpmdModelPool.h"
#include "codecs/PpmdStream.h"

namespace quillo {

namespace {

uint32_t MemoryBytes(const PpmdMode& mode) {
  return static_cast<uint32_t>(mode.memoryMiB) << 20;
}

}  // namespace

PpmdMode PpmdModeOf(uint8_t mode) {
  return mode == 3 ? PpmdMode{1638400, 16, 50} : PpmdMode{819200, 5, 20};
}

bool PpmdCompress(const uint8_t* in, size_t inSize, std::string& out, const PpmdMode& mode) {
  // For 1000 input bytes this is 1000 + 50 + 50 = 1100.
  const size_t capacity = inSize + inSize / 20 + 50;
  out.assign(capacity, '\0');
  auto* buffer = reinterpret_cast<uint8_t*>(out.data());
  const ppmd::BorrowedModel model(MemoryBytes(mode));
  size_t written = 0;
  for (size_t position = 0; position < inSize;) {
    const size_t chunk = std::min(mode.chunkSize, inSize - position);
    // Room for the length prefix is checked before the stream is told how much space follows it.
    if (capacity - written < 4) return false;
    const size_t length = ppmd::EncodeStream(*model, mode.order, mode.memoryMiB, in + position,
                                             chunk, buffer + written + 4, capacity - written - 4);
    if (length == 0) return false;
    StoreLE<int32_t>(buffer + written, static_cast<int32_t>(length));
    written += 4 + length;
    position += chunk;
  }
  // Trims the worst-case buffer to what was written; empty input gives empty output and true.
  out.resize(written);
  return true;
}

bool PpmdDecompress(const uint8_t* in, size_t inSize, size_t expectedSize, std::string& out,
                    const PpmdMode& mode) {
  out.clear();
  const ppmd::BorrowedModel model(MemoryBytes(mode));
  for (size_t position = 0; position < inSize;) {
    if (inSize - position < 4) return false;
    const int32_t length = LoadLE<int32_t>(in + position);
    position += 4;
    // Negative lengths and lengths past the input's end are refused before any byte of the record
    // is read.
    if (length < 0 || static_cast<size_t>(length) > inSize - position) return false;
    if (!ppmd::DecodeStream(*model, in + position, static_cast<size_t>(length), out, expectedSize))
      return false;
    position += static_cast<size_t>(length);
  }
  return true;
}

}  // namespace quillo
