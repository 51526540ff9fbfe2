/*
 * Writes and reads one PPM stream. EncodeStream starts the model, stores the Info word and
 * range-codes the chunk after it. DecodeStream checks that word's variant, restarts the model with
 * the order and memory it names, and decodes the rest.
 */
#include "codecs/PpmdStream.h"

#include "base/LittleEndian.h"

namespace quillo::ppmd {

size_t EncodeStream(Model& model, int order, int memoryMiB, const uint8_t* in, size_t size,
                    uint8_t* out, size_t capacity) {
  if (capacity < 4 || !model.Start(order, static_cast<uint32_t>(memoryMiB) << 20)) return 0;
  StoreLE<uint32_t>(out, StreamInfo(order, memoryMiB));
  RangeEncoder coder(out + 4, capacity - 4);
  model.EncodeChunk(in, size, coder);
  return coder.Overflowed() ? 0 : 4 + coder.Written();
}

bool DecodeStream(Model& model, const uint8_t* in, size_t size, std::string& out, size_t limit) {
  if (size < 4) return true;
  const uint32_t info = LoadLE<uint32_t>(in);
  // The unsigned wrap keeps only words from 6 << 12 = 24576 to 28671, those whose bits from 12 up
  // are variant G. A smaller word wraps to a huge value and is skipped.
  if (info - (kVariantG << 12) >= 4096) return true;
  const int order = static_cast<int>(info & 15) + 1;
  const uint32_t memoryMiB = ((info >> 4) & 255) + 1;
  if (!model.Start(order, memoryMiB << 20)) return true;
  RangeDecoder coder(in + 4, size - 4);
  return model.DecodeChunk(coder, out, limit);
}

}  // namespace quillo::ppmd
