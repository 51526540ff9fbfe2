/*
 * Builds a one-field table in a memory data file with hand-written slots, and reads or writes
 * single slots. The constructor fills the table state first, because ComputeRecordGeometry needs
 * the field headers and version. It then writes a kDataOffset-byte header and one stored slot per
 * record. StoredRecord enciphers PlainRecord only when the state says the table is encrypted.
 */
#include "TestTable.h"

#include "base/Exception.h"
#include "base/LittleEndian.h"
#include "brisa/tables/FieldTypes.h"
#include "brisa/tables/RecordCrypt.h"

namespace quillo::testing {

// Only Exception and the types derived from it are caught; any other throw propagates to the test.
std::string MessageOf(const std::function<void()>& run) {
  try {
    run();
  } catch (const Exception& e) {
    return e.Message();
  }
  return "no error";
}

TestTable::TestTable(int32_t recordCount, const std::string& password)
    : file(std::make_unique<MemoryFile>("t.dat", FileRole::Table)) {
  state.fieldHeaders = {TFieldHeader{"Data", ftBytes, 12, 0}};
  state.tableHeader.FieldCount = 1;
  state.tableHeader.RecordCount = recordCount;
  // Only a non-empty password marks the table encrypted.
  state.tableHeader.Encrypted = password.empty() ? 0 : 1;
  state.Password = password;
  state.geometry = ComputeRecordGeometry(state.fieldHeaders, state.tableHeader.Version);
  state.DataOffset = kDataOffset;
  file->Open(true);
  state.dataFile = file.get();
  const std::vector<uint8_t> header(kDataOffset, 0xEE);
  file->WriteBuffer(header.data(), kDataOffset);
  // The file ends at kDataOffset + recordCount * 44 bytes; for 3 records, that is 232.
  for (int32_t r = 0; r < recordCount; ++r) WriteSlot(r, StoredRecord(r));
}

std::vector<uint8_t> TestTable::PlainRecord(int32_t recNo) const {
  std::vector<uint8_t> slot(kTestRecordSize, 0);
  StoreLE<int32_t>(slot.data(), recNo);
  // Bytes 4 to 11 hold recNo * 7 + i, truncated to a byte. For record 2, byte 4 is 18.
  for (int i = 4; i < 12; ++i) slot[i] = static_cast<uint8_t>(recNo * 7 + i);
  StoreLE<int32_t>(slot.data() + 12, recNo + 1);
  return slot;
}

std::vector<uint8_t> TestTable::StoredRecord(int32_t recNo) const {
  std::vector<uint8_t> slot = PlainRecord(recNo);
  // The whole 44-byte slot is enciphered in place, autoinc and trailing bytes included.
  if (state.Encrypted()) ChangeBufferEncryption(state, slot.data(), TCryptDirection::Encode);
  return slot;
}

void TestTable::WriteSlot(int32_t recNo, const std::vector<uint8_t>& image) {
  // Record r sits at kDataOffset + r * 44; record 3 starts at byte 232.
  file->Seek(kDataOffset + recNo * kTestRecordSize, SeekOrigin::Beginning);
  file->WriteBuffer(image.data(), static_cast<int32_t>(image.size()));
}

std::vector<uint8_t> TestTable::ReadSlot(int32_t recNo) {
  std::vector<uint8_t> slot(kTestRecordSize);
  file->Seek(kDataOffset + recNo * kTestRecordSize, SeekOrigin::Beginning);
  file->ReadBuffer(slot.data(), kTestRecordSize);
  return slot;
}

}  // namespace quillo::testing
