/*
 * Opens, creates, flushes and closes one table shared by the datasets connected to it. A table has
 * a data file, an index file and, when it has blob fields, a blob index file and a blob data file.
 * The first ConnectDataset takes that dataset's settings, picks the store mode and calls
 * OpenTableFiles. OpenTableFiles opens the files, reads the headers, then sets up the record
 * cache, blob headers, password check, buffer log and indexes, and converts older tables.
 * FlushBuffers writes only when the in-memory change count differs from the one on disk.
 * CloseTable flushes what it can, reports failures instead of throwing, and releases all caches
 * and files.
 */
#include "brisa/tables/DataManager.h"

#include <algorithm>
#include <chrono>
#include <iostream>

#include "base/Exception.h"
#include "base/LittleEndian.h"
#include "base/ScopeGuard.h"
#include "base/StrUtils.h"
#include "base/TextCase.h"
#include "brisa/container/EngineFile.h"
#include "brisa/tables/FieldTypes.h"
#include "brisa/tables/RecordCrypt.h"
#include "brisa/tables/SystemStatus.h"
#include "brisa/tables/TableFileStore.h"
#include "brisa/tables/TableUser.h"
#include "codecs/Cipher.h"

namespace quillo {
namespace {

constexpr const char* kDataExt = ".dat";
constexpr const char* kIndexExt = ".idx";
constexpr const char* kBlobIndexExt = ".bif";
constexpr const char* kBlobDataExt = ".bdf";

constexpr size_t kMaxPasswordLength = 255;
// Measured on the precise clock: the tick counter is coarse.
constexpr auto kPasswordCheckTime = std::chrono::milliseconds(256);
// Records tried by the password check before the password counts as wrong.
constexpr int32_t kPasswordCheckRecords = 16;

TEngineErrorReport& ErrorReport() {
  // A function-local static is created on first use. Until SetEngineErrorReport replaces it,
  // messages go to standard error.
  static TEngineErrorReport report = [](const std::string& message) {
    std::cerr << message << '\n';
  };
  return report;
}

}  // namespace

void SetEngineErrorReport(TEngineErrorReport report) {
  ErrorReport() = std::move(report);
}
void ReportEngineError(const std::string& message) {
  // A report replaced by an empty function is skipped instead of being called.
  if (ErrorReport()) ErrorReport()(message);
}

TBrisaDataManager::TBrisaDataManager(std::string tableName, ITableFileStore& store)
    : tableName_(std::move(tableName)), store_(store) {
  // Index progress is passed on to every dataset connected at the time it is reported.
  indexes_.SetProgress([this](bool start, bool finish, double percent) {
    NotifyIndexProgress(start, finish, percent);
  });
}

void TBrisaDataManager::NotifyIndexProgress(bool start, bool finish, double percent) {
  for (ITableUser* user : datasets_) user->IndexProgress(start, finish, percent);
}

const uint8_t* TBrisaDataManager::RecordImage(int32_t recNo) {
  // Record numbers are bounded by the header's RecordCount, and a table without a record cache has
  // no records to give.
  if (recNo < 0 || recNo >= tableHeader.RecordCount || records_ == nullptr)
    throw Exception("Error in TBrisaDataManager.RecordImage - record " + std::to_string(recNo) +
                    " does not exist.");
  return records_->GetRecord(recNo);
}

const uint8_t* TBrisaDataManager::RecordImage(int32_t recNo, std::string& damage) {
  if (recNo < 0 || recNo >= tableHeader.RecordCount || records_ == nullptr)
    throw Exception("Error in TBrisaDataManager.RecordImage - record " + std::to_string(recNo) +
                    " does not exist.");
  return records_->GetRecord(recNo, damage);
}

void TBrisaDataManager::ScanRecords(const RecordVisitor& visit) {
  if (records_ == nullptr) throw Exception("Error in TBrisaDataManager.ScanRecords - table is not open.");
  records_->ScanRecords(visit);
}

TBrisaDataManager::~TBrisaDataManager() {
  if (opened_) CloseTable();
  CloseFiles();
}

int32_t TBrisaDataManager::ConnectDataset(ITableUser& user) {
  Guard guard(lock_);
  if (datasets_.size() >= 2) {
    if (user.TableInMemory() != (storeMode_ == tsmMemory))
      throw Exception(
          "TBrisaDataManager.ConnectDataset - Cannot open dataset in both InMemory and other "
          "modes.");
    if (user.TableTemporary() && storeMode_ != tsmTemporary)
      throw Exception(
          "TBrisaDataManager.ConnectDataset - Cannot open dataset in both Temporary and other "
          "modes.");
  }
  // The first dataset decides cache size, password (cut to 255 characters), caching, read-only and
  // salvage for the whole table.
  if (datasets_.empty()) {
    datasets_.push_back(&user);
    RecordCacheSize = user.TableRecordCacheSize();
    Password = user.TablePassword().substr(0, kMaxPasswordLength);
    CacheDisabled = user.TableCacheDisabled();
    ReadOnly = user.TableReadOnly();
    Salvage = user.TableSalvage();
    int32_t result = kConnectFilesFailed;
    {
      // The user is in datasets_ during the open because DetectFileStoreMode throws on an empty
      // list. The guard's lambda empties the list again.
      const UndoOnFailure undo([&] { datasets_.clear(); });
      storeMode_ = DetectFileStoreMode();
      result = OpenTableFiles();
    }
    // Codes other than kConnectOk, such as a missing table or a bad password, remove the user too,
    // and the code is returned to the caller.
    if (result != kConnectOk) {
      datasets_.clear();
      return result;
    }
    // A file asked for writing came back read-only, so the table and this dataset become
    // read-only.
    if (forcedReadOnly_) {
      user.MakeReadOnly();
      ReadOnly = true;
    }
    return kConnectOk;
  }
  // A dataset refused here is not left in the list.
  if (Encrypted() && user.TablePassword().substr(0, kMaxPasswordLength) != Password)
    throw Exception("TBrisaDataManager.ConnectDataset - Inavlid password for table " +
                    DoubleQuoted(tableName_));
  datasets_.push_back(&user);
  // One dataset that wants to write makes the table writable, unless the files forced read-only.
  // ReadOnly never returns to true here.
  if (ReadOnly && !user.TableReadOnly() && !forcedReadOnly_) ReadOnly = false;
  if (forcedReadOnly_) user.MakeReadOnly();
  return kConnectOk;
}

bool TBrisaDataManager::DisconnectDataset(ITableUser& user) {
  Guard guard(lock_);
  std::erase(datasets_, &user);
  if (datasets_.empty()) return true;
  // The store mode is recomputed from the datasets that remain.
  storeMode_ = DetectFileStoreMode();
  return false;
}

uint8_t TBrisaDataManager::DetectFileStoreMode() const {
  if (datasets_.empty())
    throw Exception(
        "TBrisaDataManager.DetectFileStoreMode - there is no datasets, datasetList.count = 0");
  bool temporary = false, inMemory = false, normal = false;
  // A temporary dataset wins over the other modes. A non-temporary dataset listed after a
  // temporary one throws; one listed before it does not. Example: [normal, temporary] gives
  // tsmTemporary, while [temporary, normal] throws.
  for (const ITableUser* user : datasets_) {
    if (user->TableTemporary()) {
      temporary = true;
    } else if (temporary) {
      throw Exception(
          "TBrisaDataManager.DetectFileStoreMode - more then one dataset was opened in "
          "temporary mode!");
    } else {
      (user->TableInMemory() ? inMemory : normal) = true;
    }
  }
  if (temporary) return tsmTemporary;
  // In-memory and normal datasets cannot share one table.
  if (inMemory && normal)
    throw Exception(
        "TBrisaDataManager.DetectFileStoreMode - Cannot open table in both InMemory and not "
        "InMemory modes.");
  return inMemory ? tsmMemory : tsmNormal;
}

EngineFile* TBrisaDataManager::OpenOneFile(const std::string& name, bool create, bool readOnly) {
  EngineFile* file = nullptr;
  try {
    // Any exception from the store becomes a null file, so every failure is reported by the one
    // message below.
    file = store_.OpenTableFile(name, storeMode_, create, false, readOnly);
  } catch (const std::exception&) {
    file = nullptr;
  }
  if (file == nullptr)
    throw Exception("TBrisaDataManager.OpenFiles - can not open file " + DoubleQuoted(name) +
                    ", bCreated = " + (create ? "1" : "0") +
                    ", ReadOnly = " + (readOnly ? "1" : "0"));
  if (!readOnly && file->ReadOnly()) forcedReadOnly_ = true;
  return file;
}

bool TBrisaDataManager::OpenFiles(bool create) {
  Guard guard(lock_);
  // In-memory tables skip the existence test. Returning false, not throwing, tells OpenTableFiles
  // that there is no table.
  if (!create && storeMode_ != tsmMemory && !store_.TableFileExists(FileName(kDataExt), storeMode_))
    return false;
  dataFile = OpenOneFile(FileName(kDataExt), create, ReadOnly);
  try {
    indexFile = OpenOneFile(FileName(kIndexExt), create, ReadOnly);
  } catch (const Exception&) {
    if (ReadOnly) throw;
    // A missing index file is made anew; its indexes are rebuilt.
    indexFile = OpenOneFile(FileName(kIndexExt), true, false);
  }
  // The headers are read only once, and before the blob files, because hasBlobFields_ comes from
  // the field headers.
  if (!create && fieldHeaders.empty() && tableHeader.FieldCount == 0) OpenTable();
  // Creating opens all four files. CreateTable deletes the blob files again when no field needs
  // them.
  if (create || hasBlobFields_) {
    blobIndexFile = OpenOneFile(FileName(kBlobIndexExt), create, ReadOnly);
    blobDataFile = OpenOneFile(FileName(kBlobDataExt), create, ReadOnly);
    // With Salvage set, blob reads continue past pages whose checksums fail.
    blobDataFile->SetReadPastPageChecksums(Salvage);
  }
  return true;
}

void TBrisaDataManager::CloseFiles() {
  Guard guard(lock_);
  // Every pointer is nulled, so a second call closes nothing.
  for (EngineFile** file : {&dataFile, &indexFile, &blobIndexFile, &blobDataFile}) {
    if (*file != nullptr) store_.CloseTableFile(*file);
    *file = nullptr;
  }
}

void TBrisaDataManager::OpenTable() {
  Guard guard(lock_);
  // The version is detected first because it decides the header size read next.
  const double version = DetectTableVersion(*dataFile);
  std::vector<uint8_t> header(TableHeaderSize(version));
  dataFile->Seek(0, SeekOrigin::Beginning);
  dataFile->ReadBuffer(header.data(), static_cast<int32_t>(header.size()));
  tableHeader = DecodeTableHeader(header.data(), version);
  tableHeader.Version = version;
  BLOBCompression = tableHeader.BLOBCompression;
  // The header is decoded before this test, so the message can name the file's version.
  if (version > kInternalCurrentVersion)
    throw Exception("Error in TBrisaDataManager.OpenTable - Invalid db engine version in file " +
                    FileName(kDataExt) + " (version = " + TwoDecimals(version) +
                    ", internalCurrentVersion = " + TwoDecimals(kInternalCurrentVersion) + ") !");
  ReadFieldHeaders();
  TrimDataFile();
}

void TBrisaDataManager::ReadFieldHeaders() {
  const double version = tableHeader.Version;
  const int64_t fileSize = dataFile->Size();
  const int64_t headerSize = static_cast<int64_t>(TableHeaderSize(version));
  const int64_t fieldSize = static_cast<int64_t>(FieldHeaderSize(version));
  const std::string damaged =
      "Error in TBrisaDataManager.OpenTable - damaged table header in file " + FileName(kDataExt);
  // The field count is bounded by what the file can hold, so a damaged count cannot start a long
  // run of reads. Example: a 1000-byte file with a 100-byte header and 50-byte field headers
  // allows at most 18 fields.
  if (tableHeader.FieldCount < 0 || tableHeader.RecordCount < 0 ||
      tableHeader.FieldCount > (fileSize - headerSize) / fieldSize)
    throw Exception(damaged);

  fieldHeaders.clear();
  std::vector<uint8_t> bytes(static_cast<size_t>(fieldSize));
  blobFieldCount_ = 0;
  for (int32_t i = 0; i < tableHeader.FieldCount; ++i) {
    // The field headers are read one after another from where OpenTable's header read left the
    // file.
    dataFile->ReadBuffer(bytes.data(), static_cast<int32_t>(fieldSize));
    fieldHeaders.push_back(DecodeFieldHeader(bytes.data(), version));
    if (IsBlobType(fieldHeaders.back().FieldType)) ++blobFieldCount_;
  }
  hasBlobFields_ = blobFieldCount_ > 0;
  if (!IsSoundRecordLayout(fieldHeaders, version)) throw Exception(damaged);
  geometry = ComputeRecordGeometry(fieldHeaders, version);
  DataOffset = static_cast<int32_t>(headerSize + fieldSize * tableHeader.FieldCount);

  // The product is taken in 64 bits so that a large RecordCount times RecordSize does not overflow
  // before the comparison.
  const int64_t recordsEnd =
      DataOffset + static_cast<int64_t>(tableHeader.RecordCount) * geometry.RecordSize;
  if (recordsEnd > fileSize)
    throw Exception("Error in TBrisaDataManager.OpenTable - file " + FileName(kDataExt) +
                    " holds fewer than its " + std::to_string(tableHeader.RecordCount) +
                    " records");
}

void TBrisaDataManager::TrimDataFile() {
  // SlotOffset(RecordCount) is the first byte past the last record.
  const int64_t recordsEnd = SlotOffset(tableHeader.RecordCount);
  // Bytes past the last record are ignored; only a writable open removes them.
  if (ReadOnly || dataFile->ReadOnly() || dataFile->Size() <= recordsEnd) return;
  dataFile->SetSize(static_cast<int32_t>(recordsEnd));
}

void TBrisaDataManager::InitTableHeaders() {
  // The blob compression and encryption settings are kept across the header reset, which would
  // otherwise clear them.
  const uint8_t compression = BLOBCompression;
  const bool encrypted = EncryptNewTable;
  tableHeader = TTableHeader{};
  tableHeader.BLOBCompression = compression;
  tableHeader.Encrypted = encrypted ? 1 : 0;
  fieldHeaders.clear();
  geometry = TRecordGeometry{};
  // A block size of zero or less falls back to 512.
  if (BLOBBlockSize <= 0) BLOBBlockSize = 512;
  hasBlobFields_ = false;
  blobFieldCount_ = 0;
}

int32_t TBrisaDataManager::OpenTableFiles() {
  Guard guard(lock_);
  // Later datasets find the table already open and reuse it.
  if (opened_) return kConnectOk;
  openCompleted_ = false;
  InitTableHeaders();
  try {
    // A missing data file gives kConnectNoTable; any exception while opening gives
    // kConnectFilesFailed. The files are closed in both cases.
    if (!OpenFiles(false)) {
      CloseFiles();
      return kConnectNoTable;
    }
  } catch (const std::exception&) {
    CloseFiles();
    return kConnectFilesFailed;
  }
  // This first cache is made with caching on. It is replaced below when the dataset asked for
  // caching off.
  records_ = std::make_unique<RecordsArray>(MutableState(), false);
  if (hasBlobFields_) {
    try {
      // A blob header failure releases the cache and files and rethrows, so opened_ stays false.
      blobs_.LoadBlobHeaders();
    } catch (const std::exception&) {
      ReleaseCaches();
      CloseFiles();
      throw;
    }
  }
  if (Encrypted() && !CheckPassword()) {
    ReleaseCaches();
    CloseFiles();
    return kConnectBadPassword;
  }
  opened_ = true;
  // bufferLog is a plain pointer to the log that log_ owns.
  log_ = std::make_unique<BufferLogArray>(MutableState());
  bufferLog = log_.get();
  indexes_.LoadIndexes();
  if (records_->CacheDisabled() != CacheDisabled)
    records_ = std::make_unique<RecordsArray>(MutableState(), CacheDisabled);
  // Any other stored autoinc kind is treated as visible.
  if (tableHeader.AutoIncKind != kVisibleAutoInc && tableHeader.AutoIncKind != kHiddenAutoInc)
    tableHeader.AutoIncKind = kVisibleAutoInc;
  if (tableHeader.Version < kConvertedVersion) {
    // Converting moves the records, so the cache built earlier no longer matches them.
    ConvertToCurrentTable();
    // The records moved: the cache starts afresh.
    records_ = std::make_unique<RecordsArray>(MutableState(), CacheDisabled);
  }
  RepairBlobRecordCount();
  // openCompleted_ is set only here, so CloseTable writes nothing for a table whose open stopped
  // part-way.
  openCompleted_ = true;
  return kConnectOk;
}

void TBrisaDataManager::ReleaseCaches() {
  // The plain pointer is cleared before the log it points to is freed.
  bufferLog = nullptr;
  log_.reset();
  records_.reset();
}

bool TBrisaDataManager::CheckPassword() {
  Guard guard(lock_);
  // An empty password always fails.
  if (Password.empty()) return false;
  // When no data file is open, the check opens the files itself and closes them again at the end.
  const bool openedHere = dataFile == nullptr;
  try {
    if (openedHere && !OpenFiles(false)) return false;
  } catch (const std::exception&) {
    CloseFiles();
    return false;
  }
  // The check costs at least 256 ms whatever its outcome, so that guessing
  // passwords is slow.
  std::vector<uint8_t> scratch(static_cast<size_t>(RecordSize()) + 8, 0);
  const auto start = std::chrono::steady_clock::now();
  do {
    TCipher_Rijndael(Password).EncryptBuffer(scratch.data(), scratch.data(), DataSize());
    TCipher_Rijndael(Password).DecryptBuffer(scratch.data(), scratch.data(), DataSize());
  } while (std::chrono::steady_clock::now() - start < kPasswordCheckTime);

  // The password deciphers a record to match its CRC. A damaged first
  // record would make the right password look wrong: the next ones are
  // tried too, which a wrong password fails as well.
  const int32_t tried = std::min(tableHeader.RecordCount, kPasswordCheckRecords);
  bool passed = tried == 0;
  for (int32_t recNo = 0; recNo < tried && !passed; ++recNo) {
    try {
      dataFile->Seek(SlotOffset(recNo), SeekOrigin::Beginning);
      dataFile->ReadBuffer(scratch.data(), RecordSize());
      TCipher_Rijndael(Password).DecryptBuffer(scratch.data(), scratch.data(), DataSize());
      passed = CheckBufferCrc(*this, scratch.data());
    } catch (const std::exception&) {
      passed = false;
    }
  }
  // Files the caller had opened are left open.
  if (openedHere) CloseFiles();
  return passed;
}

void TBrisaDataManager::RepairBlobRecordCount() {
  if (!hasBlobFields_) return;
  // A blob index built for a different number of blob fields cannot be repaired and throws.
  if (blobs_.blobFileHeader.BlobFieldCount != blobFieldCount_)
    throw Exception("Error in TBrisaDataManager.LoadBlobHeaders - blob index file " +
                    FileName(kBlobIndexExt) + " does not match the table's blob fields.");
  const int32_t records = tableHeader.RecordCount;
  if (blobs_.blobFileHeader.RecordCount == records) return;
  // Blob records are removed from the end, or added, one at a time until the counts match. With 12
  // blob records and 10 table records, 11 and then 10 are deleted.
  while (blobs_.blobFileHeader.RecordCount > records)
    blobs_.koDeleteBLOBRecord(blobs_.blobFileHeader.RecordCount - 1);
  while (blobs_.blobFileHeader.RecordCount < records) blobs_.koAddBLOBRecord();
  // Raising the change count makes FlushBuffers see a difference from the disk header and write.
  ++tableHeader.ChangeCount;
  FlushBuffers();
  // The index file carries the change count it was written at.
  if (!ReadOnly && IndexFileIsStale()) indexes_.SaveIndexes();
}

void TBrisaDataManager::SetDataFileSize() {
  const int64_t recordsEnd = SlotOffset(tableHeader.RecordCount);
  if (dataFile->Size() != recordsEnd) dataFile->SetSize(static_cast<int32_t>(recordsEnd));
}

void TBrisaDataManager::FlushBuffers() {
  Guard guard(lock_);
  // A read-only table writes nothing. Equal change counts on disk and in memory mean there is
  // nothing to write.
  if (ReadOnly) return;
  const TTableHeader onDisk = ReadTableHeader();
  if (onDisk.ChangeCount == tableHeader.ChangeCount) return;
  WriteChanges(onDisk);
  dataFile->Flush();
  // The blob files are flushed only when a log exists and the table has blob fields.
  if (log_ && hasBlobFields_) {
    blobDataFile->Flush();
    blobIndexFile->Flush();
  }
}

void TBrisaDataManager::WriteChanges(const TTableHeader& onDisk) {
  // The headers are written last: a writer stopped on the way must not
  // leave a header that counts records or blob slots not yet written.
  // Until then the header on disk counts only records that stay where they
  // are, and carries the new change count, so that indexes saved before are
  // taken for stale and rebuilt.
  TTableHeader meanwhile = tableHeader;
  // Example: 10 records on disk and 12 in memory keep 10 in this header; after deletes down to 8,
  // it says 8.
  meanwhile.RecordCount = std::min(onDisk.RecordCount, tableHeader.RecordCount);
  WriteTableHeaders(meanwhile);
  if (log_) {
    log_->FlushBuffers();
    if (hasBlobFields_) blobs_.SaveBlobHeaders(false);
  }
  SaveTableHeaders();
  // The file is cut or extended to the new last slot only after the final headers are written.
  SetDataFileSize();
}

void TBrisaDataManager::SaveInMemoryTable() {
  Guard guard(lock_);
  // Only in-memory tables are saved to the store.
  if (storeMode_ != tsmMemory) return;
  FlushBuffers();
  // The index is saved into its file before that file is copied to the store.
  if (IndexFileIsStale()) indexes_.SaveIndexes();
  if (hasBlobFields_) {
    store_.SaveTableFileToStore(FileName(kBlobDataExt));
    store_.SaveTableFileToStore(FileName(kBlobIndexExt));
  }
  store_.SaveTableFileToStore(FileName(kIndexExt));
  store_.SaveTableFileToStore(FileName(kDataExt));
}

bool TBrisaDataManager::IndexFileIsStale() {
  uint8_t header[kIndexFileHeaderSize];
  // An index file too short to hold a header counts as stale.
  if (indexFile->Size() < static_cast<int32_t>(sizeof header)) return true;
  indexFile->Seek(0, SeekOrigin::Beginning);
  indexFile->ReadBuffer(header, sizeof header);
  // The index file starts with the little-endian change count it was saved at. Any difference from
  // the table's count means rebuild.
  return LoadLE<int32_t>(header) != tableHeader.ChangeCount;
}

void TBrisaDataManager::ReadBLOBValue(TStream& stream, int32_t fieldNo, int32_t recNo) {
  Guard guard(lock_);
  blobs_.ReadBLOBValue(stream, fieldNo, recNo);
}

void TBrisaDataManager::CloseTable() {
  Guard guard(lock_);
  // Closing always releases everything; what cannot be written is reported.
  if (!ReadOnly && openCompleted_ && hasBlobFields_ &&
      blobs_.blobFileHeader.RecordCount != tableHeader.RecordCount) {
    ReportEngineError(
        "TBrisaDataManager.CloseTable - tableHeader.RecordCount <> blobFileHeader.RecordCount");
  } else if (!ReadOnly && openCompleted_) {
    // A failed flush is reported, and closing still goes on to release everything below.
    try {
      FlushBuffers();
      if (IndexFileIsStale()) indexes_.SaveIndexes();
      SetDataFileSize();
    } catch (const std::exception&) {
      ReportEngineError(
          "TBrisaDataManager.CloseTable - Cannot flush changes. Probably the table is opened by "
          "other application.");
    }
  }
  // These steps run whatever happened above, so the manager always ends closed.
  ReleaseCaches();
  fieldHeaders.clear();
  indexes_.Clear();
  CloseFiles();
  opened_ = false;
  openCompleted_ = false;
}

void TBrisaDataManager::SaveTableHeaders() {
  Guard guard(lock_);
  WriteTableHeaders(tableHeader);
}

void TBrisaDataManager::WriteTableHeaders(const TTableHeader& table) {
  const double version = table.Version;
  // The table header and every field header go into one buffer and are written with one call at
  // offset 0.
  std::vector<uint8_t> bytes(TableHeaderSize(version) +
                             FieldHeaderSize(version) * fieldHeaders.size());
  TTableHeader header = table;
  // FieldCount is taken from the field headers actually written, not from the header passed in.
  header.FieldCount = static_cast<int32_t>(fieldHeaders.size());
  EncodeTableHeader(header, version, bytes.data());
  uint8_t* at = bytes.data() + TableHeaderSize(version);
  for (const TFieldHeader& field : fieldHeaders) {
    EncodeFieldHeader(field, version, at);
    at += FieldHeaderSize(version);
  }
  dataFile->Seek(0, SeekOrigin::Beginning);
  dataFile->WriteBuffer(bytes.data(), static_cast<int32_t>(bytes.size()));
}

TTableHeader TBrisaDataManager::ReadTableHeader() {
  Guard guard(lock_);
  // The disk header is decoded with the in-memory version.
  const double version = tableHeader.Version;
  std::vector<uint8_t> bytes(TableHeaderSize(version));
  dataFile->Seek(0, SeekOrigin::Beginning);
  dataFile->ReadBuffer(bytes.data(), static_cast<int32_t>(bytes.size()));
  return DecodeTableHeader(bytes.data(), version);
}

namespace {

constexpr size_t kMaxDefinitionName = 253;

// No period, no brackets, no leading or trailing blanks or control characters.
bool IsValidName(const std::string& name) {
  // Only the first and last characters are tested for blanks: " id" fails and "a b" passes. Any
  // byte up to the space counts as blank, while bytes of 0x80 and above do not. An empty name
  // passes this test.
  if (name.find_first_of(".[]") != std::string::npos) return false;
  const auto blank = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
  return name.empty() || (!blank(name.front()) && !blank(name.back()));
}

void CheckDefinitionNames(const std::vector<TFieldDefinition>& fields,
                          const std::vector<TIndexDefinition>& indexes) {
  // Lengths are checked before the character rules, so a name that breaks both is reported for its
  // length.
  for (const TFieldDefinition& field : fields)
    if (field.Name.size() > kMaxDefinitionName)
      throw Exception("Field name must have <= 253 chars. Please shorten field name " +
                      DoubleQuoted(field.Name));
  for (const TIndexDefinition& index : indexes) {
    if (index.Name.size() > kMaxDefinitionName)
      throw Exception("Index name must have <= 253 chars. Please shorten index name " +
                      DoubleQuoted(index.Name));
    if (index.Name.empty())
      throw Exception("Index name cannot be not blank. Please set non-blank index name.");
  }
  const std::string rules =
      ". Make sure that the name doen't contain a period (.),bracket ([]) leading or trailing "
      "space, or non-printable character such as a carriage return";
  for (const TFieldDefinition& field : fields)
    if (!IsValidName(field.Name))
      throw Exception("Invalid field name " + DoubleQuoted(field.Name) + rules);
  for (const TIndexDefinition& index : indexes)
    if (!IsValidName(index.Name))
      throw Exception("Invalid index name " + DoubleQuoted(index.Name) + rules);
}

TFieldHeader FieldHeaderFor(const TFieldDefinition& field) {
  if (field.Name.empty()) throw Exception("TBrisaDataManager.CreateTable - field name is empty.");
  const std::string error = "Error in TBrisaDataManager.CreateTable - ";
  TFieldHeader header;
  header.Name = field.Name;
  // An ftAutoInc field that CreateTable did not take as the table's autoinc is stored as a plain
  // integer.
  header.FieldType = field.DataType == ftAutoInc ? uint8_t{ftInteger} : field.DataType;
  header.Required = field.Required ? 1 : 0;
  // Example: a string of Size 20 takes 21 bytes and a wide string of Size 20 takes 42. The size is
  // computed in 64 bits, so a huge Size fails the 0xFFFF test instead of wrapping.
  const int64_t size = field.DataType == ftWideString ? 2 * int64_t{field.Size} + 2
                       : field.DataType == ftString   ? int64_t{field.Size} + 1
                                                      : field.Size;
  switch (field.DataType) {
    case ftString:
      if (size <= 0 || size > 0xFFFF) throw Exception(error + "illegal string size !");
      break;
    case ftWideString:
      if (size <= 0 || size > 0xFFFF) throw Exception(error + "illegal wide string size !");
      break;
    case ftBytes:
      if (size <= 0 || size > 0xFFFF) throw Exception(error + "illegal ftBytes size !");
      break;
    default:
      // A negative stored size marks an unsupported type; ftVarBytes is rejected as well.
      if (StoredFieldSize(field.DataType, field.Size) < 0 || field.DataType == ftVarBytes)
        throw Exception(error + "Unsupported DB type!");
  }
  header.Size =
      field.DataType == ftString || field.DataType == ftWideString || field.DataType == ftBytes
          ? static_cast<int32_t>(size)
          : StoredFieldSize(header.FieldType, field.Size);
  return header;
}

}  // namespace

void TBrisaDataManager::CreateTable(const std::vector<TFieldDefinition>& fields,
                                    const std::vector<TIndexDefinition>& indexes,
                                    int32_t recordCacheSize, bool autoIndexes) {
  Guard guard(lock_);
  CheckDefinitionNames(fields, indexes);
  RecordCacheSize = recordCacheSize;
  InitTableHeaders();

  // Only the first ftAutoInc field becomes the table's autoinc. It is kept in the header by name
  // and gets no field header.
  const auto autoInc = std::find_if(fields.begin(), fields.end(), [](const TFieldDefinition& f) {
    return f.DataType == ftAutoInc;
  });
  if (autoInc != fields.end()) {
    tableHeader.AutoIncKind = kVisibleAutoInc;
    tableHeader.AutoIncName = autoInc->Name;
  } else {
    // Without an autoinc field, the table's autoinc still gets a name: "id" followed by a
    // generated number.
    tableHeader.AutoIncName = "id" + std::to_string(RandomNameNumber());
  }
  for (auto it = fields.begin(); it != fields.end(); ++it) {
    if (it == autoInc) continue;
    fieldHeaders.push_back(FieldHeaderFor(*it));
    if (IsBlobType(fieldHeaders.back().FieldType)) ++blobFieldCount_;
  }
  tableHeader.FieldCount = static_cast<int32_t>(fieldHeaders.size());
  hasBlobFields_ = blobFieldCount_ > 0;
  // The layout is checked before the geometry and DataOffset are derived from it.
  if (!IsSoundRecordLayout(fieldHeaders, tableHeader.Version))
    throw Exception("Error in TBrisaDataManager.CreateTable - the record is too large.");
  geometry = ComputeRecordGeometry(fieldHeaders, tableHeader.Version);
  DataOffset = static_cast<int32_t>(TableHeaderSize(tableHeader.Version) +
                                    FieldHeaderSize(tableHeader.Version) * fieldHeaders.size());

  OpenFiles(true);
  SaveTableHeaders();
  if (!hasBlobFields_) {
    for (EngineFile** file : {&blobDataFile, &blobIndexFile}) {
      // The name is read before CloseTableFile, so the file can still be deleted afterwards.
      const std::string name = (*file)->FileName();
      store_.CloseTableFile(*file);
      *file = nullptr;
      store_.DeleteTableFile(name, storeMode_);
    }
  } else {
    blobs_.Reset(blobFieldCount_, BLOBBlockSize);
    blobs_.SaveBlobHeaders(true);
  }
  indexes_.Clear();
  indexes_.CreateDefaultIndexes(autoIndexes);
  for (const TIndexDefinition& index : indexes)
    if (index.Name[0] != '@')
      indexes_.AddIndex(index.Name, index.Fields, true, index.CaseInsFields, index.DescFields,
                        index.Options);
  indexes_.SaveIndexes();
  CloseFiles();
  // With the files already closed, setting opened_ lets CloseTable release caches and clear the
  // field headers and indexes.
  opened_ = true;
  CloseTable();
}

void TBrisaDataManager::DeleteTable() {
  Guard guard(lock_);
  // Missing files are skipped. The first file that cannot be deleted throws, and files later in
  // the list are left in place.
  for (const char* ext : {kBlobDataExt, kBlobIndexExt, kIndexExt, kDataExt}) {
    const std::string name = FileName(ext);
    if (store_.TableFileExists(name, storeMode_) && !store_.DeleteTableFile(name, storeMode_))
      throw Exception("Error in TBrisaDataManager.DeleteTable - " + name +
                      " file cannot be deleted.");
  }
}

int32_t TBrisaDataManager::InternalGetFieldNo(const std::string& name, bool raiseIfMissing) const {
  // The autoinc name is tested first, ignoring ASCII case, and maps to kAutoIncFieldNo instead of
  // a field index.
  if (SameTextAscii(name, tableHeader.AutoIncName)) return kAutoIncFieldNo;
  for (size_t i = 0; i < fieldHeaders.size(); ++i)
    if (SameTextAscii(name, fieldHeaders[i].Name)) return static_cast<int32_t>(i);
  if (raiseIfMissing)
    throw Exception("Error in TBrisaDataManager.InternalGetFieldNo - field " + DoubleQuoted(name) +
                    " not found!");
  return kFieldNotFound;
}

}  // namespace quillo
