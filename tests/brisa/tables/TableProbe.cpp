/*
 * Adds, modifies, deletes and reads back records of the three-field probe table through the data
 * manager's ko calls, and checks that the index lists are complete and in order. Each change to
 * the record file is paired with the matching change to the blob file, so both keep one entry per
 * record number. Image lays N, Name and the autoinc value into a zero-filled record image at the
 * offsets the table's geometry gives. ReadProbeRecord reverses that layout and reads the blob
 * back. AddProbeRecord relies on a new record being appended at RecordCount - 1.
 */
#include "TableProbe.h"

#include <algorithm>
#include <cstring>
#include <numeric>

#include "base/LittleEndian.h"
#include "base/MemoryStream.h"
#include "brisa/tables/FieldTypes.h"
#include "brisa/tables/KeyOrder.h"

namespace quillo::testing {
namespace {

// The blob is the third entry of ProbeFields, so its field number is 2.
constexpr int32_t kBlobField = 2;

// Starts from RecordSize zero bytes, so every byte not written here stays zero, including the name
// bytes past its length. Fields 0 and 1 are N and Name, in ProbeFields order.
std::vector<uint8_t> Image(TBrisaDataManager& table, int32_t autoInc, const ProbeRecord& record) {
  std::vector<uint8_t> image(static_cast<size_t>(table.RecordSize()), 0);
  StoreLE<int32_t>(image.data() + table.State().geometry.FieldOffsets[0], record.n);
  std::memcpy(image.data() + table.State().geometry.FieldOffsets[1], record.name.data(),
              record.name.size());
  StoreLE<int32_t>(image.data() + table.State().geometry.AutoIncOffset(), autoInc);
  return image;
}

// Copies the bytes into a memory stream, which WriteBLOBValue then reads as the value of the blob
// field of recNo.
void WriteBlob(TBrisaDataManager& table, int32_t recNo, const std::string& bytes) {
  TMemoryStream value;
  value.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
  table.WriteBLOBValue(value, kBlobField, recNo);
}

}  // namespace

const std::vector<TFieldDefinition>& ProbeFields() {
  static const std::vector<TFieldDefinition> fields = {
      {"N", ftInteger, 0, false}, {"Name", ftString, 20, false}, {"Data", ftBlob, 0, false}};
  return fields;
}

const std::vector<TIndexDefinition>& ProbeIndexes() {
  static const std::vector<TIndexDefinition> indexes = {{"ByName", "Name", "Name", "", 0},
                                                        {"ByNDown", "N", "", "N", 0}};
  return indexes;
}

// Takes the new record number from the record count after the add. With 3 records before the call,
// the count becomes 4 and recNo is 3.
int32_t AddProbeRecord(TBrisaDataManager& table, int32_t autoInc, const ProbeRecord& record) {
  table.koAddRecord(Image(table, autoInc, record).data(), 0);
  // Runs right after the data record is added, so the blob file gains its entry for the same
  // record number.
  table.Blobs().koAddBLOBRecord();
  const int32_t recNo = table.State().tableHeader.RecordCount - 1;
  // An empty blob writes nothing, which leaves the fresh blob record as it was added.
  if (!record.blob.empty()) WriteBlob(table, recNo, record.blob);
  return recNo;
}

void ModifyProbeRecord(TBrisaDataManager& table, int32_t recNo, int32_t autoInc,
                       const ProbeRecord& record) {
  // Unlike AddProbeRecord, the blob is written even when it is empty.
  table.koModifyRecord(Image(table, autoInc, record).data(), 0, recNo);
  WriteBlob(table, recNo, record.blob);  // an empty value deletes the old one
}

void DeleteProbeRecord(TBrisaDataManager& table, int32_t recNo) {
  // The data record goes first, then the blob record at the same number, so both files shift the
  // same way.
  table.koDeleteRecord(0, recNo);
  table.Blobs().koDeleteBLOBRecord(recNo);
}

// Reads the stored autoinc value back from its offset in the record image.
int32_t ProbeAutoInc(TBrisaDataManager& table, int32_t recNo) {
  return LoadLE<int32_t>(table.RecordImage(recNo) + table.State().geometry.AutoIncOffset());
}

ProbeRecord ReadProbeRecord(TBrisaDataManager& table, int32_t recNo) {
  const uint8_t* image = table.RecordImage(recNo);
  ProbeRecord record;
  record.n = LoadLE<int32_t>(image + table.State().geometry.FieldOffsets[0]);
  const char* name = reinterpret_cast<const char*>(image + table.State().geometry.FieldOffsets[1]);
  // The bound of 20 matches the Name size in ProbeFields. A name that fills all 20 bytes has no
  // terminating zero and is still read whole.
  record.name.assign(name, strnlen(name, 20));
  TMemoryStream value;
  table.ReadBLOBValue(value, kBlobField, recNo);
  // An empty stream gives an empty blob, which matches a ProbeRecord whose blob was never set.
  record.blob.assign(static_cast<const char*>(value.Memory()), static_cast<size_t>(value.Size()));
  return record;
}

// Reports, for each index, whether it is not built, whether its list is not a permutation of
// 0..count-1, and the first adjacent pair out of key order.
std::vector<std::string> IndexOrderProblems(TBrisaDataManager& table) {
  std::vector<std::string> problems;
  const int32_t count = table.State().tableHeader.RecordCount;
  std::vector<int32_t> all(static_cast<size_t>(count));
  std::iota(all.begin(), all.end(), 0);
  for (size_t i = 0; i < table.Indexes().Count(); ++i) {
    const TTableIndex& index = table.Indexes()[i];
    const std::string name = "index " + index.header.Name;
    // Sorting a copy and comparing it with 0..count-1 catches both duplicates and gaps. For
    // example, the list {2,0,2} with count 3 sorts to {0,2,2}, not {0,1,2}.
    std::vector<int32_t> sorted = index.records.to_vector();
    std::sort(sorted.begin(), sorted.end());
    if (!index.Built) problems.push_back(name + " is not built");
    if (sorted != all) {
      problems.push_back(name + " does not list every record once");
      // The order check is skipped because the list's entries may not be valid record numbers.
      continue;
    }
    for (size_t k = 1; k < index.records.size(); ++k) {
      // The earlier image is copied before RecordImage is called again, so the comparison does not
      // depend on the first pointer staying valid after the second call.
      const std::vector<uint8_t> before(
          table.RecordImage(index.records[k - 1]),
          table.RecordImage(index.records[k - 1]) + table.RecordSize());
      // Equal keys are accepted; only a positive result, meaning the earlier record sorts after
      // the later one, is a fault. The break reports just the first such position.
      if (CompareRecordKeys(index.header, table.State(), before.data(),
                            table.RecordImage(index.records[k])) > 0) {
        problems.push_back(name + " is out of order at " + std::to_string(k));
        break;
      }
    }
  }
  return problems;
}

}  // namespace quillo::testing
