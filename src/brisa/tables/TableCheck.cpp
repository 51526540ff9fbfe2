/*
 * Walks an open table's structures and collects one text line per problem, each starting with the
 * table name and the file's extension. TableChecker keeps the table, its name and the growing
 * problem list. Run calls the checks in a fixed order: headers, then records, then the index file
 * (only when every record slot could be read), then blobs (only when the table has blob fields).
 * CheckTable makes a new checker for each call and returns its list.
 */
#include "brisa/tables/TableCheck.h"

#include <algorithm>
#include <map>
#include <set>

#include "base/LittleEndian.h"
#include "base/MemoryStream.h"
#include "brisa/container/EngineFile.h"
#include "brisa/tables/DataManager.h"
#include "brisa/tables/FieldTypes.h"
#include "brisa/tables/KeyOrder.h"
#include "brisa/tables/RecordCrypt.h"
#include "codecs/Cipher.h"

namespace quillo {
namespace {

// Meant for one use: problems_ only grows, so each check appends to the list left by the checks
// before it.
class TableChecker {
 public:
  explicit TableChecker(TBrisaDataManager& table) : t_(table), name_(table.TableName()) {}

  // Key order is checked by loading records through the table, so the index check is skipped when
  // the raw walk already found a slot it could not read.
  std::vector<std::string> Run() {
    CheckHeaders();
    const bool recordsReadable = CheckRecords();
    if (recordsReadable) CheckIndexFile();
    if (t_.HasBlobFields()) CheckBlobs();
    return problems_;
  }

 private:
  // The name and extension are joined with no separator: a table named orders gives "orders.dat:
  // ..." for file ".dat".
  void Problem(const std::string& file, const std::string& what) {
    problems_.push_back(name_ + file + ": " + what);
  }

  void CheckHeaders() {
    const TTableHeader& h = t_.State().tableHeader;
    if (h.BLOBCompression > 3)
      Problem(".dat", "unknown blob compression " + std::to_string(h.BLOBCompression));
    if (h.Encrypted > 1) Problem(".dat", "encryption flag " + std::to_string(h.Encrypted));
    for (size_t i = 0; i < t_.State().fieldHeaders.size(); ++i) {
      const TFieldHeader& field = t_.State().fieldHeaders[i];
      const std::string which = "field " + std::to_string(i) + " \"" + field.Name + "\"";
      if (!IsStoredFieldType(field.FieldType)) {
        Problem(".dat", which + " has unknown type " + std::to_string(field.FieldType));
        continue;
      }
      // The size for length 0 is the fixed size of the type. String, wide string and bytes fields
      // only need a positive Size; any other type must match its fixed size exactly.
      const int32_t fixed = StoredFieldSize(field.FieldType, 0);
      const bool sized = field.FieldType == ftString || field.FieldType == ftWideString ||
                         field.FieldType == ftBytes;
      if (sized ? field.Size < 1 : field.Size != fixed)
        Problem(".dat", which + " has size " + std::to_string(field.Size));
    }
    // The slot offset of record RecordCount is where a record after the last one would start, so a
    // file that is too long and one that is too short are both reported.
    const int64_t expected = t_.State().SlotOffset(h.RecordCount);
    const int64_t actual = t_.State().dataFile->Size();
    if (actual != expected)
      Problem(".dat", "file holds " + std::to_string(actual) + " bytes, its " +
                          std::to_string(h.RecordCount) + " records end at " +
                          std::to_string(expected));
  }

  // Reads every record; false when some cannot be read at all.
  bool CheckRecords() {
    const TTableHeader& h = t_.State().tableHeader;
    std::vector<uint8_t> slot(static_cast<size_t>(t_.RecordSize()));
    // Holds the autoinc values already met, so a value that repeats is reported at each later
    // record that uses it.
    std::set<uint32_t> seen;
    for (int32_t r = 0; r < h.RecordCount; ++r) {
      // Each slot is read straight from the data file, not through the table, so the bytes checked
      // are the ones stored on disk.
      t_.State().dataFile->Seek(static_cast<int32_t>(t_.State().SlotOffset(r)),
                                SeekOrigin::Beginning);
      if (t_.State().dataFile->Read(slot.data(), t_.RecordSize()) != t_.RecordSize()) {
        Problem(".dat", "record " + std::to_string(r) + " cannot be read");
        // The walk stops at the first short read: later records are not checked, and Run then
        // skips the index check.
        return false;
      }
      const auto autoInc = LoadLE<uint32_t>(slot.data() + t_.State().geometry.AutoIncOffset());
      if (!seen.insert(autoInc).second)
        Problem(".dat", "record " + std::to_string(r) + " repeats autoinc value " +
                            std::to_string(autoInc));
      if (autoInc > static_cast<uint32_t>(h.LastAutoIncValue))
        Problem(".dat", "record " + std::to_string(r) + " has autoinc value " +
                            std::to_string(autoInc) + " above the last one given, " +
                            std::to_string(h.LastAutoIncValue));
      // The autoinc value above was taken before deciphering. The slot is then deciphered in place
      // over DataSize bytes, and the CRC is checked on the plain bytes.
      if (t_.Encrypted()) {
        TCipher_Rijndael(t_.State().Password)
            .DecryptBuffer(slot.data(), slot.data(), t_.DataSize());
        if (!CheckBufferCrc(t_.State(), slot.data()))
          Problem(".dat", "record " + std::to_string(r) + " fails its CRC");
      }
    }
    return true;
  }

  // The index file as stored, not as the open table repaired it.
  void CheckIndexFile() {
    EngineFile& file = *t_.State().indexFile;
    std::string bytes(static_cast<size_t>(file.Size()), '\0');
    file.Seek(0, SeekOrigin::Beginning);
    file.ReadBuffer(bytes.data(), static_cast<int32_t>(bytes.size()));
    if (bytes.size() < kIndexFileHeaderSize) {
      Problem(".idx", "file is too short for its header");
      return;
    }
    const TTableHeader& h = t_.State().tableHeader;
    // The file starts with two little-endian int32 values: the change count at byte 0 and the
    // number of definitions at byte 4.
    const int32_t changeCount = LoadLE<int32_t>(bytes.data());
    const int32_t count = LoadLE<int32_t>(bytes.data() + 4);
    if (count <= 0) {
      Problem(".idx", "holds no index definitions");
      return;
    }
    std::vector<IndexHeaderType> definitions(static_cast<size_t>(count));
    size_t offset = kIndexFileHeaderSize;
    // DecodeIndexHeader moves offset past each definition. The first damaged definition ends the
    // check, because the lists after it cannot be located.
    for (int32_t i = 0; i < count; ++i) {
      if (!DecodeIndexHeader(bytes, offset, h.Version, h.FieldCount,
                             definitions[static_cast<size_t>(i)])) {
        Problem(".idx", "index definition " + std::to_string(i) + " is damaged");
        return;
      }
    }
    // Staleness is checked only after every definition has decoded. The lists of a stale file are
    // not compared with the current records.
    if (changeCount != h.ChangeCount) {
      Problem(".idx", "is stale: written at change " + std::to_string(changeCount) +
                          ", the table is at " + std::to_string(h.ChangeCount));
      return;
    }
    // After the definitions, each index has RecordCount little-endian int32 record numbers, in
    // definition order. For example, 1000 records give 4000 bytes per index.
    const size_t listBytes = static_cast<size_t>(h.RecordCount) * 4;
    for (const IndexHeaderType& index : definitions) {
      if (bytes.size() - offset < listBytes) {
        Problem(".idx", "index \"" + index.Name + "\" lacks records");
        return;
      }
      std::vector<int32_t> list(static_cast<size_t>(h.RecordCount));
      for (int32_t& recNo : list) {
        recNo = LoadLE<int32_t>(bytes.data() + offset);
        offset += 4;
      }
      CheckIndexList(index, list);
    }
  }

  void CheckIndexList(const IndexHeaderType& index, const std::vector<int32_t>& list) {
    const int32_t count = t_.State().tableHeader.RecordCount;
    // With exactly count entries, no entry out of range and none repeated, the list holds every
    // record exactly once.
    std::vector<bool> seen(static_cast<size_t>(count), false);
    for (int32_t recNo : list) {
      if (recNo < 0 || recNo >= count || seen[static_cast<size_t>(recNo)]) {
        Problem(".idx", "index \"" + index.Name + "\" does not list every record once");
        return;
      }
      seen[static_cast<size_t>(recNo)] = true;
    }
    try {
      for (size_t k = 1; k < list.size(); ++k) {
        // The previous record is copied, so the comparison does not depend on its pointer staying
        // valid across the second RecordImage call.
        const uint8_t* previous = t_.RecordImage(list[k - 1]);
        const std::vector<uint8_t> before(previous, previous + t_.RecordSize());
        // Only a strictly greater previous key is a fault, so equal keys may appear in either
        // order.
        if (CompareRecordKeys(index, t_.State(), before.data(), t_.RecordImage(list[k])) > 0) {
          Problem(".idx",
                  "index \"" + index.Name + "\" is out of order at position " + std::to_string(k));
          return;
        }
      }
    } catch (const std::exception& e) {
      Problem(".idx", "index \"" + index.Name + "\" cannot be checked: " + e.what());
    }
  }

  void CheckBlobs() {
    TBlobStore& blobs = t_.Blobs();
    const TBlobFileHeader& h = blobs.blobFileHeader;
    if (h.RecordCount != t_.State().tableHeader.RecordCount)
      Problem(".bif", "holds " + std::to_string(h.RecordCount) + " records, the table " +
                          std::to_string(t_.State().tableHeader.RecordCount));
    // Whole blocks only: a trailing partial block is not counted.
    const int64_t totalBlocks = t_.State().blobDataFile->Size() / h.BlockSize;
    std::map<int64_t, std::string> owners;  // block -> who uses it
    // Records the first owner of each block. A part stops at its first clash, so the clash is
    // reported once. For example, free blocks 10–12 and a value using 12–13 give "block 12 is used
    // by the free list and record ...".
    const auto claim = [&](const BlobPart& part, const std::string& who) {
      if (int64_t{part.FirstBlock} + part.BlockCount > totalBlocks) {
        Problem(".bif", who + " uses blocks past the end of the blob data file");
        return;
      }
      for (int64_t b = part.FirstBlock; b < int64_t{part.FirstBlock} + part.BlockCount; ++b) {
        const auto [at, fresh] = owners.emplace(b, who);
        if (!fresh) {
          Problem(".bif",
                  "block " + std::to_string(b) + " is used by " + at->second + " and " + who);
          return;
        }
      }
    };
    // The free list claims its blocks first, so it is named first in any clash with a value.
    for (const BlobPart& part : blobs.freeParts) claim(part, "the free list");
    // Only records that both the blob index and the table have are visited.
    const int32_t records = std::min<int32_t>(h.RecordCount, t_.State().tableHeader.RecordCount);
    for (int32_t r = 0; r < records; ++r) {
      for (int32_t f = 0; f < static_cast<int32_t>(t_.State().fieldHeaders.size()); ++f) {
        if (!IsBlobType(t_.State().fieldHeaders[static_cast<size_t>(f)].FieldType)) continue;
        const std::string who = "record " + std::to_string(r) + " field \"" +
                                t_.State().fieldHeaders[static_cast<size_t>(f)].Name + "\"";
        const BlobHeader& header = blobs.HeaderOf(f, r, "CheckTable");
        const size_t problemsBefore = problems_.size();
        for (const BlobPart& part : header.Parts) claim(part, who);
        // A value whose blocks clashed or ran past the end, or that has no parts, is not read
        // back.
        if (problems_.size() != problemsBefore || header.PartCount == 0) continue;
        // The value is read into a throwaway stream; any exception it raises is reported against
        // the blob data file.
        try {
          TMemoryStream value;
          blobs.ReadBLOBValue(value, f, r);
        } catch (const std::exception& e) {
          Problem(".bdf", who + ": " + e.what());
        }
      }
    }
  }

  TBrisaDataManager& t_;
  std::string name_;
  std::vector<std::string> problems_;
};

}  // namespace

// A new checker for each call, so problems from an earlier check never carry over.
std::vector<std::string> CheckTable(TBrisaDataManager& table) {
  return TableChecker(table).Run();
}

}  // namespace quillo
