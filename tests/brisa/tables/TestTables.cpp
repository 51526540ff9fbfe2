/*
 * Writes a small table's data file byte by byte. The header sits at fixed offsets, two 32-byte
 * field descriptors follow from byte 56, and one 45-byte slot per record follows the header. The
 * header's record count and LastAutoIncValue both equal the number of records.
 */
#include "TestTables.h"

#include <cstring>

#include "base/LittleEndian.h"

namespace quillo::testing {

std::string SmallTable(double version, const std::vector<SmallRecord>& records,
                       int32_t changeCount) {
  std::string bytes(kSmallDataOffset, '\0');
  auto* b = reinterpret_cast<uint8_t*>(bytes.data());
  StoreLE<int32_t>(b + 0, static_cast<int32_t>(records.size()));  // LastAutoIncValue
  b[4] = 3;
  std::memcpy(b + 5, "id7", 3);
  StoreLE<int32_t>(b + 28, 2);  // FieldCount
  StoreLE<int32_t>(b + 32, static_cast<int32_t>(records.size()));
  StoreLE<double>(b + 40, version);
  b[48] = 0xFC;
  StoreLE<int32_t>(b + 52, changeCount);
  uint8_t* f = b + 56;
  f[0] = 1;
  f[1] = 'N';
  f[21] = 3;
  StoreLE<int32_t>(f + 24, 4);
  // Each field descriptor takes 32 bytes, so the second starts at byte 88.
  f += 32;
  f[0] = 4;
  std::memcpy(f + 1, "Name", 4);
  f[21] = 1;
  StoreLE<int32_t>(f + 24, 9);
  f[28] = 1;
  for (const SmallRecord& record : records) {
    // The slot starts all zero, so absent values and the bytes from 18 on stay zero.
    uint8_t slot[kSmallRecordSize] = {};
    if (record.n) StoreLE<int32_t>(slot, *record.n);
    if (record.name)
      std::memcpy(slot + 4, record.name->data(), std::min<size_t>(8, record.name->size()));
    StoreLE<uint32_t>(slot + 13, record.autoInc);
    // Bit 0 marks an absent N and bit 1 an absent Name. A record with only a name gets 1.
    slot[17] = static_cast<uint8_t>((record.n ? 0 : 1) | (record.name ? 0 : 2));
    bytes.append(reinterpret_cast<const char*>(slot), sizeof slot);
  }
  return bytes;
}

}  // namespace quillo::testing
