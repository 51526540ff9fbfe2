#pragma once
// A small table for the storage tests: one 12-byte ftBytes field (records of
// 44 bytes: 12 data, 4 autoinc, 1 null bitmap, 13 CRC, 14 reserved) in a
// memory data file whose slots start at kDataOffset. Records are written by
// hand: the data holds the record number and a pattern, the autoinc value
// is the record number + 1. Encrypted tables store enciphered slots.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "brisa/container/EngineFile.h"
#include "brisa/container/MemoryFile.h"
#include "brisa/tables/SystemStatus.h"
#include "brisa/tables/TableState.h"

namespace quillo::testing {

// The message of what run raises, or "no error".
std::string MessageOf(const std::function<void()>& run);

inline constexpr int32_t kDataOffset = 100;
inline constexpr int32_t kTestRecordSize = 44;
inline constexpr uint64_t kPlentyOfMemory = uint64_t{1} << 32;

struct TestTable {
  explicit TestTable(int32_t recordCount, const std::string& password = "");

  // The plain slot image of a record.
  std::vector<uint8_t> PlainRecord(int32_t recNo) const;
  // The slot image as stored (enciphered in an encrypted table).
  std::vector<uint8_t> StoredRecord(int32_t recNo) const;
  // Writes the stored image of recNo into its slot of the data file.
  void WriteSlot(int32_t recNo, const std::vector<uint8_t>& image);
  std::vector<uint8_t> ReadSlot(int32_t recNo);

  TTableState state;
  std::unique_ptr<MemoryFile> file;
};

// A system status with a fixed memory figure and a tick count the test moves.
struct FakeSystem {
  uint32_t now = 5000;
  uint64_t memory = kPlentyOfMemory;
  TSystemStatus Status() {
    return {[this] { return now; }, [this] { return memory; }};
  }
};

}  // namespace quillo::testing
