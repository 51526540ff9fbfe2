/*
 * Manages a container file made of fixed-size pages on a TBSFSHugeFile. The constructor checks the
 * page geometry, then either writes a fresh header or loads the stored one and checks it. If the
 * header says the container is encrypted, it also verifies the password record. Page reads and
 * writes verify checksums and run the cipher with the given key, or with pageKey_ when the key is
 * empty. Page operations reset lastError_ and report failure through Fail with a negative code,
 * while setup faults throw.
 */
#include "engine/container/PageFile.h"

#include <algorithm>
#include <cstring>

#include "engine/container/PasswordRecord.h"
#include "platform/classes/Exception.h"
#include "platform/classes/Files.h"

namespace quillo {

namespace {

constexpr int32_t kMinPageSize = 600;
const std::string kCorruptedHeader =
    "TBSingleFileSystem.LoadHeader - Invalid BSFS file, header is corrupted.";

// When there is no '/', rfind gives npos, and npos + 1 wraps to 0, so the whole path is kept;
// "a/b/c.dat" gives "c.dat".
std::string NameWithoutDirectory(const std::string& path) {
  return path.substr(path.rfind('/') + 1);
}

// Raises when pageSize or extentPageCount cannot make a usable container.
// Each page size has its one extent size: containers are only ever made with
// these pairs, and a stored extent size beyond them would size allocations
// and stream growth (one extent at a time) by a damaged value.
void CheckPageGeometry(int32_t pageSize, int32_t extentPageCount) {
  if (pageSize < kMinPageSize)
    throw Exception("TPageFileManager.Create - page size should be >= " +
                    std::to_string(kMinPageSize) + "bytes .");
  // A page size below the minimum is refused before this lookup, with its own message.
  const auto* pair = std::find_if(std::begin(TPageFileManager::kPageGeometries),
                                  std::end(TPageFileManager::kPageGeometries),
                                  [&](const auto& g) { return g.PageSize == pageSize; });
  if (pair == std::end(TPageFileManager::kPageGeometries))
    throw Exception("TPageFileManager.Create - page size should be 600, 4096 or 8192 bytes.");
  if (extentPageCount < 1)
    throw Exception("TPageFileManager.Create - extent page count should be >= 1 Page.");
  // The extent count must match the one paired with the page size, not merely be at least 1.
  if (extentPageCount != pair->ExtentPageCount)
    throw Exception("TPageFileManager.Create - extent page count " +
                    std::to_string(extentPageCount) + " does not suit pages of " +
                    std::to_string(pageSize) + " bytes.");
}

// A page operation's byte count: below 0 means the whole page data.
int32_t DataSize(int32_t size, int32_t pageDataSize, const char* operation) {
  if (size > pageDataSize)
    throw Exception(std::string("TPageFileManager.") + operation + " - size " +
                    std::to_string(size) + " is larger than a page's data.");
  // A negative size means the whole page data. A size of 0 is kept as 0, and ReadPage then reads
  // only the header.
  return size < 0 ? pageDataSize : size;
}

[[noreturn]] void RaiseCorrupted(const std::string& detail) {
  throw Exception(kCorruptedHeader + " " + detail);
}

}  // namespace

TPageFileManager::TPageFileManager(const std::string& fileName, uint32_t mode,
                                   const std::string& password, const std::string& question,
                                   const std::string& answer, bool inMemory, int32_t pageSize,
                                   int32_t extentPageCount, int64_t partSize)
    : fileName_(fileName),
      inMemory_(inMemory),
      readOnly_((mode & 3) == 0),
      exclusive_((mode & kExclusiveMode) == kExclusiveMode),
      password_(password) {
  // Runs before any file is touched, on the passed values, even when opening. The stored header's
  // geometry is checked on its own later.
  CheckPageGeometry(pageSize, extentPageCount);
  if (mode == kCreateMode)
    CreateContainer(question, answer, pageSize, extentPageCount, partSize);
  else
    OpenContainer();
  // Whether the password is right is the caller's business (CheckContainerPassword);
  // the key is set up either way.
  if (header_.EncryptionType != 0)
    passwordAccepted_ = VerifyPasswordRecord(header_.PasswordRecord, password_, pageKey_);
}

void TPageFileManager::CreateContainer(const std::string& question, const std::string& answer,
                                       int32_t pageSize, int32_t extentPageCount,
                                       int64_t partSize) {
  // Check the password record's limits before any file is touched.
  TPasswordRecord passwordRecord;
  // The record is made only when there is a password. Making it can throw before any file exists.
  if (!password_.empty()) MakePasswordRecord(passwordRecord, password_, question, answer);

  // The part size given here applies on creation; OpenContainer passes -1 instead.
  file_ = std::make_unique<TBSFSHugeFile>(fileName_, readOnly_, exclusive_, inMemory_, partSize);
  if (!file_->Open(true, false))
    throw Exception("TPageFileManager.Create - cannot create " + fileName_ + ": " +
                    file_->FailureReason());
  header_ = TContainerHeader{};
  header_.Version = kContainerVersion;
  header_.PageSize = pageSize;
  header_.ExtentPageCount = extentPageCount;
  header_.FirstExtentPage = 1;
  // The new file holds the header alone: one page counted, with the first extent starting at page
  // 1.
  header_.PageCount = 1;
  if (!password_.empty()) {
    header_.EncryptionType = 1;
    header_.PasswordRecord = passwordRecord;
  }
  // SaveHeader writes nothing when the file is read-only.
  SaveHeader();
}

void TPageFileManager::OpenContainer() {
  // The existence check comes first, so a missing file gets the "not found" message rather than
  // the corrupted-header one.
  if (!FileExists(fileName_)) throw Exception("File '" + fileName_ + "' not found");
  file_ = std::make_unique<TBSFSHugeFile>(fileName_, readOnly_, exclusive_, inMemory_, -1);
  if (!file_->Open(false, true))
    throw Exception("File " + NameWithoutDirectory(fileName_) + " has corrupted header.");
  if (!LoadHeader()) throw Exception(kCorruptedHeader);
  // Stored values later size allocations and stream growth, so they are checked before the
  // container is used.
  CheckStoredHeader();
}

void TPageFileManager::CheckStoredHeader() const {
  const TContainerHeader& h = header_;
  CheckPageGeometry(h.PageSize, h.ExtentPageCount);
  if (h.FirstExtentPage != 1)
    RaiseCorrupted("FirstExtentPage is " + std::to_string(h.FirstExtentPage) + ", not 1.");
  // The last page must at least begin inside the stream: a damaged PageCount
  // must not make the stream grow to fit it.
  const int64_t streamSize = file_->Size();
  // PageCount 1 needs PagePosition(0) to lie inside the stream. Anything larger needs its last
  // page to begin before the end of the stream.
  if (h.PageCount < 1 || PagePosition(h.PageCount - 1) >= streamSize)
    RaiseCorrupted("PageCount " + std::to_string(h.PageCount) + " does not fit a stream of " +
                   std::to_string(streamSize) + " bytes.");
  if (h.GAMPageCount < 0 || h.PFSPageCount < 0 || h.DirPageCount < 0 || h.DirItemCount < 0)
    RaiseCorrupted("A map or directory count is negative.");
  // The first directory page must be an existing page, in the range 0 up to PageCount - 1.
  if (h.FirstDirPage < 0 || h.FirstDirPage >= h.PageCount)
    RaiseCorrupted("FirstDirPage " + std::to_string(h.FirstDirPage) + " is not a page.");
  if (h.EncryptionType > 1)
    RaiseCorrupted("EncryptionType " + std::to_string(h.EncryptionType) + " is unknown.");
}

bool TPageFileManager::LoadHeader() {
  uint8_t bytes[kContainerHeaderSize];
  file_->SetPosition(0);
  // A short read returns false without calling Decode.
  return file_->Read(bytes, kContainerHeaderSize) == kContainerHeaderSize && header_.Decode(bytes);
}

void TPageFileManager::SaveHeader() {
  // When read-only, changes to header_, such as those made by AddPages, stay in memory only.
  if (readOnly_) return;
  uint8_t bytes[kContainerHeaderSize];
  header_.Encode(bytes);
  file_->SetPosition(0);
  file_->WriteBuffer(bytes, kContainerHeaderSize);
}

void TPageFileManager::InitPageRecord(TPageRecord& rec) const {
  // This assignment resets only the TPageHeader part. The data buffer is PageDataSize zero bytes,
  // and pData points into OwnedData, so resizing OwnedData invalidates pData.
  static_cast<TPageHeader&>(rec) = TPageHeader{};
  rec.OwnedData.assign(static_cast<size_t>(PageDataSize()), 0);
  rec.pData = rec.OwnedData.data();
}

void TPageFileManager::FreePageRecord(TPageRecord& rec) {
  rec.OwnedData = {};
  rec.pData = nullptr;
}

bool TPageFileManager::OpenPageData(const TPageHeader& header, uint8_t* data, int32_t size,
                                    std::string_view key) {
  // The checksum covers the stored, still-encrypted bytes, matching WritePage, which computes it
  // after encrypting.
  if (!VerifyChecksum(header.ChecksumType, data, static_cast<size_t>(size), header.Checksum))
    return Fail(-11);
  if (header.EncryptionType == 0) return true;
  if (header.EncryptionType != 1) return Fail(-12);
  try {
    // Decrypts in place. A cipher exception is reported as -12, the same as an unknown encryption
    // type.
    cipher_.Decrypt(key, data, static_cast<size_t>(size));
  } catch (const Exception&) {
    return Fail(-12);
  }
  return true;
}

bool TPageFileManager::ReadPage(TPageRecord& rec, int32_t pageNo, std::string_view key,
                                int32_t size) {
  lastError_ = 0;
  if (key.empty()) key = pageKey_;
  size = DataSize(size, PageDataSize(), "ReadPage");
  // pData may be null only when the size is 0.
  if (size > 0 && rec.pData == nullptr)
    throw Exception("TPageFileManager.ReadPage - pData is nil.");
  uint8_t header[kPageHeaderSize];
  // The header and the data come in one scatter read; with size 0, only the header piece is read.
  const TIoPiece pieces[] = {{header, kPageHeaderSize}, {rec.pData, static_cast<size_t>(size)}};
  const int64_t got = file_->ReadAt(PagePosition(pageNo), {pieces, size > 0 ? 2u : 1u});
  if (got < kPageHeaderSize) return Fail(-7);
  // rec's header is filled in even if the data then turns out short and -9 is returned.
  rec.Decode(header);
  if (size == 0) return true;
  if (got < kPageHeaderSize + size) return Fail(-9);
  return OpenPageData(rec, rec.pData, size, key);
}

int64_t TPageFileManager::ReadPageRange(std::span<const int32_t> pageNos, int64_t offset,
                                        uint8_t* out, int64_t count, std::string_view key) {
  lastError_ = 0;
  if (key.empty()) key = pageKey_;
  const int32_t dataSize = PageDataSize();
  // The offset must fall inside the first listed page's data. A bad offset or count returns 0
  // without setting lastError_.
  if (offset < 0 || offset >= dataSize || count <= 0) return 0;
  // Pages read with one call; their headers and the piece lists live on the stack.
  constexpr size_t kMaxRun = 64;
  struct PageSlot {
    uint8_t header[kPageHeaderSize];
    uint8_t* data;   // where the page's whole data is read
    bool whole;      // the range wants all of it, so data points into out
    int64_t start;   // the first byte of the data that the range wants
    int64_t length;  // how many bytes of it the range wants
  };
  PageSlot slots[kMaxRun];
  TIoPiece pieces[2 * kMaxRun];
  // Scratch space for partial pages. The first half is for the range's first page and the second
  // half for a partial last page, so the two never overlap.
  partialPages_.resize(2 * static_cast<size_t>(dataSize));

  // With a page data size of 100, offset 30 and count 150 give 179 / 100 + 1 = 2 pages: 70 bytes
  // from the first and 80 from the second, both partial.
  const auto needed = static_cast<size_t>(
      std::min<int64_t>(static_cast<int64_t>(pageNos.size()), (offset + count - 1) / dataSize + 1));
  // Page 0 and pages beyond PageCount are not data pages.
  const auto exists = [&](int32_t pageNo) { return pageNo >= 1 && pageNo < header_.PageCount; };
  int64_t done = 0;
  for (size_t first = 0; first < needed;) {
    if (!exists(pageNos[first])) {
      // The return value counts only the bytes delivered before the failure.
      Fail(-7);
      return done;
    }
    // The run: pages numbered one after another, each a page of the container.
    size_t end = first + 1;
    // A run ends at a gap in the numbering, at a missing page, or after kMaxRun pages, so slots
    // and pieces stay within their arrays.
    while (end < needed && end - first < kMaxRun && pageNos[end] == pageNos[end - 1] + 1 &&
           exists(pageNos[end]))
      ++end;
    int64_t at = done;
    for (size_t k = first; k < end; ++k) {
      PageSlot& slot = slots[k - first];
      // Only the range's very first page starts at the offset; every later page, including those
      // in later runs, starts at 0.
      slot.start = k == 0 ? offset : 0;
      slot.length = std::min<int64_t>(dataSize - slot.start, count - at);
      slot.whole = slot.length == dataSize;
      // Whole pages are read straight into out. Partial pages go to scratch first and are then
      // copied.
      slot.data = slot.whole ? out + at : partialPages_.data() + (k == 0 ? 0 : dataSize);
      pieces[2 * (k - first)] = {slot.header, kPageHeaderSize};
      pieces[2 * (k - first) + 1] = {slot.data, static_cast<size_t>(dataSize)};
      at += slot.length;
    }
    // One ReadAt per run, starting at the run's first page, with the pieces laid end to end.
    const int64_t got = file_->ReadAt(PagePosition(pageNos[first]), {pieces, 2 * (end - first)});
    for (size_t k = first; k < end; ++k) {
      const PageSlot& slot = slots[k - first];
      // Each page in the run lies one PageSize further on, and got is compared with that page's
      // header end and then its page end.
      const int64_t pageAt = static_cast<int64_t>(k - first) * header_.PageSize;
      TPageHeader header;
      if (got < pageAt + kPageHeaderSize) {
        Fail(-7);
        return done;
      }
      header.Decode(slot.header);
      if (got < pageAt + header_.PageSize) {
        Fail(-9);
        return done;
      }
      // Whole pages are decrypted in place inside out; a failure leaves done at the bytes finished
      // so far.
      if (!OpenPageData(header, slot.data, dataSize, key)) return done;
      if (!slot.whole)
        std::memcpy(out + done, slot.data + slot.start, static_cast<size_t>(slot.length));
      done += slot.length;
    }
    first = end;
  }
  return done;
}

bool TPageFileManager::WritePage(TPageRecord& rec, int32_t pageNo, std::string_view key,
                                 int32_t size) {
  lastError_ = 0;
  if (key.empty()) key = pageKey_;
  size = DataSize(size, PageDataSize(), "WritePage");
  const bool hasData = rec.pData != nullptr && size > 0;
  if (hasData) {
    // An unknown encryption type throws here, whereas reading returns -12 for it.
    if (rec.EncryptionType > 1)
      throw Exception("TPageFileManager.EncodeBuffer - Unknown encryption type");
    if (rec.EncryptionType == 1) {
      try {
        // Encrypts in place, so after the call rec.pData holds the stored, encrypted bytes.
        cipher_.Encrypt(key, rec.pData, static_cast<size_t>(size));
      } catch (const Exception&) {
        return Fail(-13);
      }
    }
    rec.Checksum = ComputeChecksum(rec.ChecksumType, rec.pData, static_cast<size_t>(size));
  }
  uint8_t header[kPageHeaderSize];
  rec.Encode(header);
  // The header is written even without data. In that case rec.Checksum keeps its earlier value.
  file_->SetPosition(PagePosition(pageNo));
  if (file_->Write(header, kPageHeaderSize) != kPageHeaderSize) return Fail(-8);
  if (hasData && file_->Write(rec.pData, size) != size) return Fail(-10);
  return true;
}

bool TPageFileManager::AddPages(int32_t n) {
  // Refuses a negative n and any n that would push PageCount past INT32_MAX.
  if (n < 0 || n > INT32_MAX - header_.PageCount) return false;
  const int64_t newSize = PagePosition(header_.PageCount + n);
  try {
    // Growth can throw or fall short, and either way returns false with header_ unchanged.
    file_->SetSize(newSize);
  } catch (const Exception&) {
    return false;
  }
  if (file_->Size() != newSize) return false;
  // PageCount changes only after the stream has really reached the new size.
  header_.PageCount += n;
  SaveHeader();
  return true;
}

bool CheckContainerPassword(const std::string& fileName, const std::string& password) {
  // Opens read-only with mode 0. The 4096 and 8 values only have to pass CheckPageGeometry, since
  // the stored header decides the real geometry. A missing or corrupt file throws rather than
  // returning false.
  return TPageFileManager(fileName, 0, password, "", "", false, 4096, 8, -1).PasswordAccepted();
}

bool IsContainerEncrypted(const std::string& fileName) {
  // Opens read-only with no password just to read the header's encryption type; an unreadable file
  // throws.
  return TPageFileManager(fileName, 0, "", "", "", false, 4096, 8, -1).Header().EncryptionType != 0;
}

}  // namespace quillo
