/*
 * Manages a container file of fixed-size pages stored through a PartChain. The constructor checks
 * the page geometry, then either writes a fresh header or loads and checks the stored one, and
 * sets up the page key from the password record when the container is encrypted. A single page
 * moves as its header plus data in one positional read or write. Page ranges are split into runs
 * of consecutive page numbers, each taking one I/O call, and each page is checksummed and
 * decrypted or sealed on its own. Page I/O failures go through Fail and lastError_, while
 * structural problems raise Exception. Range calls share one staging buffer, so calls must not
 * overlap.
 */
#include "brisa/container/PageFile.h"

#include <algorithm>
#include <cstring>

#include "base/PathNames.h"
#include "base/Exception.h"
#include "brisa/container/PasswordRecord.h"

namespace quillo {

namespace {

constexpr int32_t kMinPageSize = 600;
const std::string kCorruptedHeader =
    "TBSingleFileSystem.LoadHeader - Invalid BSFS file, header is corrupted.";

std::string NameWithoutDirectory(const std::string& path) {
  return PathFileName(path);
}

// Raises when pageSize or extentPageCount cannot make a usable container.
// Each page size has its one extent size: containers are only ever made with
// these pairs, and a stored extent size beyond them would size allocations
// and stream growth (one extent at a time) by a damaged value.
void CheckPageGeometry(int32_t pageSize, int32_t extentPageCount) {
  if (pageSize < kMinPageSize)
    throw Exception("TPageFileManager.Create - page size should be >= " +
                    std::to_string(kMinPageSize) + "bytes .");
  const auto* pair = std::find_if(std::begin(TPageFileManager::kPageGeometries),
                                  std::end(TPageFileManager::kPageGeometries),
                                  [&](const auto& g) { return g.PageSize == pageSize; });
  if (pair == std::end(TPageFileManager::kPageGeometries))
    throw Exception("TPageFileManager.Create - page size should be 600, 4096 or 8192 bytes.");
  if (extentPageCount < 1)
    throw Exception("TPageFileManager.Create - extent page count should be >= 1 Page.");
  if (extentPageCount != pair->ExtentPageCount)
    throw Exception("TPageFileManager.Create - extent page count " +
                    std::to_string(extentPageCount) + " does not suit pages of " +
                    std::to_string(pageSize) + " bytes.");
}

// A page operation's byte count: below 0 means the whole page data.
int32_t DataSize(int32_t size, int32_t pageDataSize, const char* operation) {
  // A size of 0 stays 0, which ReadPage and WritePage take to mean the header alone. For example,
  // with page data size D, a size of -1 gives D and a size of D + 1 raises.
  if (size > pageDataSize)
    throw Exception(std::string("TPageFileManager.") + operation + " - size " +
                    std::to_string(size) + " is larger than a page's data.");
  return size < 0 ? pageDataSize : size;
}

[[noreturn]] void RaiseCorrupted(const std::string& detail) {
  throw Exception(kCorruptedHeader + " " + detail);
}

}  // namespace

// readOnly_ is set when the two low mode bits are both clear, and exclusive_ only when every bit
// of kExclusiveMode is set.
TPageFileManager::TPageFileManager(const std::string& fileName, const ContainerOptions& options)
    : fileName_(fileName),
      inMemory_(options.inMemory),
      readOnly_((options.mode & 3) == 0),
      exclusive_((options.mode & kExclusiveMode) == kExclusiveMode),
      password_(options.password),
      env_(*options.env) {
  // The geometry in options is checked even when opening, so those values must be valid then too.
  // The stored header's own geometry is checked again in CheckStoredHeader.
  CheckPageGeometry(options.pageSize, options.extentPageCount);
  // Only a mode equal to kCreateMode creates; any other mode opens an existing file.
  if (options.mode == kCreateMode)
    CreateContainer(options.question, options.answer, options.pageSize, options.extentPageCount,
                    options.partSize);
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
  if (!password_.empty()) MakePasswordRecord(passwordRecord, password_, question, answer);

  // Creating passes the requested part size; opening passes -1 in its place.
  file_ = std::make_unique<PartChain>(fileName_, readOnly_, exclusive_, inMemory_, partSize, env_);
  if (!file_->Open(true, false))
    throw Exception("TPageFileManager.Create - cannot create " + fileName_ + ": " +
                    file_->FailureReason());
  header_ = TContainerHeader{};
  header_.Version = kContainerVersion;
  header_.PageSize = pageSize;
  header_.ExtentPageCount = extentPageCount;
  // A new container starts its first extent at page 1 and counts one page. These are the values
  // CheckStoredHeader demands (FirstExtentPage) and accepts (PageCount >= 1) on reopening.
  header_.FirstExtentPage = 1;
  header_.PageCount = 1;
  if (!password_.empty()) {
    header_.EncryptionType = 1;
    header_.PasswordRecord = passwordRecord;
  }
  SaveHeader();
}

void TPageFileManager::OpenContainer() {
  // A missing file is reported before any PartChain is built.
  if (env_.Kind(fileName_) != PathKind::File) throw Exception("File '" + fileName_ + "' not found");
  file_ = std::make_unique<PartChain>(fileName_, readOnly_, exclusive_, inMemory_, -1, env_);
  if (!file_->Open(false, true))
    throw Exception("File " + NameWithoutDirectory(fileName_) + " has corrupted header.");
  // This fails on a short read as well as on a header that does not decode.
  if (!LoadHeader()) throw Exception(kCorruptedHeader);
  CheckStoredHeader();
}

// Runs before any stored value sizes memory or the stream, so damaged fields raise here rather
// than causing large growth later.
void TPageFileManager::CheckStoredHeader() const {
  const TContainerHeader& h = header_;
  CheckPageGeometry(h.PageSize, h.ExtentPageCount);
  if (h.FirstExtentPage != 1)
    RaiseCorrupted("FirstExtentPage is " + std::to_string(h.FirstExtentPage) + ", not 1.");
  // The last page must at least begin inside the stream: a damaged PageCount
  // must not make the stream grow to fit it.
  const int64_t streamSize = file_->Size();
  // PageCount < 1 is tested first, so PagePosition never sees a negative page. The last page only
  // has to begin before the end of the stream.
  if (h.PageCount < 1 || PagePosition(h.PageCount - 1) >= streamSize)
    RaiseCorrupted("PageCount " + std::to_string(h.PageCount) + " does not fit a stream of " +
                   std::to_string(streamSize) + " bytes.");
  if (h.GAMPageCount < 0 || h.PFSPageCount < 0 || h.DirPageCount < 0 || h.DirItemCount < 0)
    RaiseCorrupted("A map or directory count is negative.");
  if (h.FirstDirPage < 0 || h.FirstDirPage >= h.PageCount)
    RaiseCorrupted("FirstDirPage " + std::to_string(h.FirstDirPage) + " is not a page.");
  if (h.EncryptionType > 1)
    RaiseCorrupted("EncryptionType " + std::to_string(h.EncryptionType) + " is unknown.");
}

// Moves the chain's position to 0 and leaves it after the header.
bool TPageFileManager::LoadHeader() {
  uint8_t bytes[kContainerHeaderSize];
  file_->SetPosition(0);
  return file_->Read(bytes, kContainerHeaderSize) == kContainerHeaderSize && header_.Decode(bytes);
}

void TPageFileManager::SaveHeader() {
  // In read-only mode header changes, such as AddPages' new count, stay in memory only.
  if (readOnly_) return;
  uint8_t bytes[kContainerHeaderSize];
  header_.Encode(bytes);
  file_->SetPosition(0);
  file_->WriteBuffer(bytes, kContainerHeaderSize);
}

void TPageFileManager::InitPageRecord(TPageRecord& rec) const {
  // Only the TPageHeader part of the record is reset. The data buffer is a zeroed, page-sized
  // vector that the record owns, and pData points into it.
  static_cast<TPageHeader&>(rec) = TPageHeader{};
  rec.OwnedData.assign(static_cast<size_t>(PageDataSize()), 0);
  rec.pData = rec.OwnedData.data();
}

void TPageFileManager::FreePageRecord(TPageRecord& rec) {
  // After this pData no longer points into the emptied vector.
  rec.OwnedData = {};
  rec.pData = nullptr;
}

// The checksum covers the stored bytes, so it is checked before decrypting, matching SealPageData,
// which sums after encrypting. Type 0 only copies, and skips the copy when plain and stored are
// the same buffer. A cipher failure that raises Exception is reported as kPageDecryptError.
bool TPageFileManager::OpenPageData(const TPageHeader& header, const uint8_t* stored, int32_t size,
                                    std::string_view key, uint8_t* plain, bool pastChecksum) {
  const auto count = static_cast<size_t>(size);
  if (!pastChecksum && !VerifyChecksum(header.ChecksumType, stored, count, header.Checksum))
    return Fail(kPageChecksumError);
  if (header.EncryptionType > 1) return Fail(kPageDecryptError);
  if (header.EncryptionType == 0) {
    if (plain != stored) std::memcpy(plain, stored, count);
    return true;
  }
  try {
    cipher_.Decrypt(key, stored, plain, count);
  } catch (const Exception&) {
    return Fail(kPageDecryptError);
  }
  return true;
}

bool TPageFileManager::ReadPage(TPageRecord& rec, int32_t pageNo, std::string_view key,
                                int32_t size) {
  lastError_ = 0;
  // An empty key always means the container's page key, so a caller cannot ask for no key this
  // way.
  if (key.empty()) key = pageKey_;
  size = DataSize(size, PageDataSize(), "ReadPage");
  // A size of 0 reads the header alone and lets pData be null.
  if (size > 0 && rec.pData == nullptr)
    throw Exception("TPageFileManager.ReadPage - pData is nil.");
  uint8_t header[kPageHeaderSize];
  // The header and data come from one positional read split into two pieces. With size 0 only the
  // header piece is passed.
  const IoPiece pieces[] = {{header, kPageHeaderSize}, {rec.pData, static_cast<size_t>(size)}};
  const int64_t got = file_->ReadAt(PagePosition(pageNo), {pieces, size > 0 ? 2u : 1u});
  // A read that ends inside the header is a header error; one that ends inside the data is a data
  // error.
  if (got < kPageHeaderSize) return Fail(kPageHeaderReadError);
  rec.Decode(header);
  if (size == 0) return true;
  if (got < kPageHeaderSize + size) return Fail(kPageDataReadError);
  // Decryption runs in place, which Decrypt allows when source and target are the same memory.
  return OpenPageData(rec, rec.pData, size, key, rec.pData);
}

size_t TPageFileManager::PagesCovering(std::span<const int32_t> pageNos, int64_t offset,
                                       int64_t count) const {
  // The pages needed to cover bytes offset .. offset + count - 1. With D = 1000, offset 200 and
  // count 1900: (2099 / 1000) + 1 = 3 pages, capped by how many page numbers were given.
  const int64_t pages = (offset + count - 1) / PageDataSize() + 1;
  return static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(pageNos.size()), pages));
}

size_t TPageFileManager::RunEnd(std::span<const int32_t> pageNos, size_t first, size_t end) const {
  // Only pages 1 to PageCount - 1 count as existing. A run grows while the numbers rise by one,
  // stay existing and stay under kMaxRunPages. For {5,6,7,9} from index 0 the run ends at 3. A
  // first page that does not exist returns first, meaning an empty run.
  const auto exists = [&](int32_t pageNo) { return pageNo >= 1 && pageNo < header_.PageCount; };
  if (!exists(pageNos[first])) return first;
  size_t last = first + 1;
  while (last < end && last - first < kMaxRunPages && pageNos[last] == pageNos[last - 1] + 1 &&
         exists(pageNos[last]))
    ++last;
  return last;
}

uint8_t* TPageFileManager::Staging(size_t pages) {
  // The buffer only grows, and growing can move it, so earlier pointers from Staging or RunBuffer
  // become invalid.
  const size_t size = pages * static_cast<size_t>(PageDataSize());
  if (staging_.size() < size) staging_.resize(size);
  return staging_.data();
}

uint8_t* TPageFileManager::RunBuffer(int64_t position, size_t pages) {
  // The kernel copies fastest when source and target share their place within
  // a cache line, so the buffer starts where the stream position's file byte does.
  constexpr size_t kLine = 64;
  // The offset from the start of the buffer is 64 - misplaced + skew, at most 127, which fits in
  // the 2 × 64 spare bytes. For example, with the data at address mod 64 = 16 and a skew of 40,
  // the offset is 88, so the returned address mod 64 is 40.
  const auto skew = static_cast<size_t>(file_->LocatePart(position).FilePosition % kLine);
  const size_t size = pages * static_cast<size_t>(header_.PageSize) + 2 * kLine;
  if (staging_.size() < size) staging_.resize(size);
  const size_t misplaced = reinterpret_cast<uintptr_t>(staging_.data()) % kLine;
  return staging_.data() + (kLine - misplaced) + skew;
}

int64_t TPageFileManager::ReadPageRange(std::span<const int32_t> pageNos, int64_t offset,
                                        uint8_t* out, int64_t count, std::string_view key,
                                        bool pastChecksums) {
  lastError_ = 0;
  if (key.empty()) key = pageKey_;
  const int32_t dataSize = PageDataSize();
  // The offset must fall inside the first page's data, and an empty request reads nothing.
  if (offset < 0 || offset >= dataSize || count <= 0) return 0;
  const size_t needed = PagesCovering(pageNos, offset, count);
  int64_t done = 0;
  for (size_t first = 0; first < needed;) {
    const size_t end = RunEnd(pageNos, first, needed);
    // A missing page ends the call with the bytes already delivered and a header error.
    if (end == first) {
      Fail(kPageHeaderReadError);
      return done;
    }
    const int64_t position = PagePosition(pageNos[first]);
    uint8_t* const run = RunBuffer(position, end - first);
    // Whole pages, headers included, are read in one piece per run.
    const IoPiece whole[] = {{run, (end - first) * static_cast<size_t>(header_.PageSize)}};
    const int64_t got = file_->ReadAt(position, whole);
    for (size_t k = first; k < end; ++k) {
      const int64_t pageAt = static_cast<int64_t>(k - first) * header_.PageSize;
      if (got < pageAt + kPageHeaderSize) {
        Fail(kPageHeaderReadError);
        return done;
      }
      TPageHeader header;
      header.Decode(run + pageAt);
      if (got < pageAt + header_.PageSize) {
        Fail(kPageDataReadError);
        return done;
      }
      // A page wanted whole opens straight into out; a part of one goes through its own data.
      uint8_t* const data = run + pageAt + kPageHeaderSize;
      // k counts across all runs, so only the very first page starts at offset. Later pages start
      // at 0.
      const int64_t start = k == 0 ? offset : 0;
      const int64_t length = std::min<int64_t>(dataSize - start, count - done);
      // With D = 1000, offset 200 and count 1900, the lengths are 800, 1000 and 100. Only the
      // middle page is decrypted straight into out; the others are opened in the run buffer and
      // the wanted slice is copied.
      const bool wantedWhole = length == dataSize;
      if (!OpenPageData(header, data, dataSize, key, wantedWhole ? out + done : data,
                        pastChecksums))
        return done;
      if (!wantedWhole) std::memcpy(out + done, data + start, static_cast<size_t>(length));
      done += length;
    }
    first = end;
  }
  return done;
}

bool TPageFileManager::SealPageData(TPageHeader& header, uint8_t* data, int32_t size,
                                    std::string_view key) {
  // Unlike reading, an unknown type raises instead of going through Fail.
  if (header.EncryptionType > 1)
    throw Exception("TPageFileManager.EncodeBuffer - Unknown encryption type");
  if (header.EncryptionType == 1) {
    try {
      // Encryption is in place, and the checksum is taken afterwards over the bytes as they will
      // be stored.
      cipher_.Encrypt(key, data, static_cast<size_t>(size));
    } catch (const Exception&) {
      return Fail(kPageEncryptError);
    }
  }
  header.Checksum = ComputeChecksum(header.ChecksumType, data, static_cast<size_t>(size));
  return true;
}

bool TPageFileManager::WritePage(TPageRecord& rec, int32_t pageNo, std::string_view key,
                                 int32_t size) {
  lastError_ = 0;
  if (key.empty()) key = pageKey_;
  size = DataSize(size, PageDataSize(), "WritePage");
  // With pData null or size 0, only the header is written.
  const bool hasData = rec.pData != nullptr && size > 0;
  // Sealing encrypts rec.pData in place, so after a write with encryption type 1 the caller's
  // buffer holds the stored bytes.
  if (hasData && !SealPageData(rec, rec.pData, size, key)) return false;
  uint8_t header[kPageHeaderSize];
  rec.Encode(header);
  const IoPiece pieces[] = {{header, kPageHeaderSize}, {rec.pData, static_cast<size_t>(size)}};
  const int64_t written = file_->WriteAt(PagePosition(pageNo), {pieces, hasData ? 2u : 1u});
  if (written < kPageHeaderSize) return Fail(kPageHeaderWriteError);
  if (hasData && written < kPageHeaderSize + size) return Fail(kPageDataWriteError);
  return true;
}

int64_t TPageFileManager::WritePageRange(std::span<const int32_t> pageNos, int64_t offset,
                                         const uint8_t* in, int64_t count, uint8_t pageType,
                                         uint8_t encryptionType, std::string_view key) {
  lastError_ = 0;
  if (key.empty()) key = pageKey_;
  // The type is checked before anything is written, so a bad type writes nothing.
  if (encryptionType > 1)
    throw Exception("TPageFileManager.EncodeBuffer - Unknown encryption type");
  const int32_t dataSize = PageDataSize();
  if (offset < 0 || offset >= dataSize || count <= 0) return 0;
  struct PageSlot {
    uint8_t header[kPageHeaderSize];
    int64_t length;  // how many bytes of the range the page takes
  };
  // Sized by kMaxRunPages, the most pages RunEnd puts in one run.
  PageSlot slots[kMaxRunPages];
  IoPiece pieces[2 * kMaxRunPages];
  uint8_t* const staging = Staging(kMaxRunPages);

  const size_t needed = PagesCovering(pageNos, offset, count);
  int64_t done = 0;
  for (size_t first = 0; first < needed;) {
    const size_t end = RunEnd(pageNos, first, needed);
    if (end == first) {
      Fail(kPageHeaderWriteError);
      return done;
    }
    // Each page's stored bytes: the caller's own when they go out unchanged,
    // else a staging copy (encrypted, or merged into the page as it was).
    int32_t failure = 0;
    size_t ready = first;
    for (int64_t at = done; ready < end; ++ready) {
      PageSlot& slot = slots[ready - first];
      const int64_t start = ready == 0 ? offset : 0;
      // This uses the same per-page lengths as ReadPageRange: the first page from offset, then
      // whole pages, then whatever remains.
      slot.length = std::min<int64_t>(dataSize - start, count - at);
      TPageRecord rec;
      rec.pData = staging + (ready - first) * static_cast<size_t>(dataSize);
      const bool whole = slot.length == dataSize;
      // A partial page is first read (and decrypted) into staging, so the bytes outside the range
      // keep their old content. A whole page skips the read.
      if (!whole && !ReadPage(rec, pageNos[ready], key)) {
        failure = lastError_;
        break;
      }
      rec.PageType = pageType;
      rec.EncryptionType = encryptionType;
      // Every page written here gets checksum type 0, whatever it had before.
      rec.ChecksumType = 0;
      const uint8_t* stored = rec.pData;
      // A whole unencrypted page goes out straight from the caller's bytes, with no staging copy.
      if (whole && encryptionType == 0) {
        stored = in + at;
        rec.Checksum = ComputeChecksum(0, stored, static_cast<size_t>(dataSize));
      } else {
        // Even a whole encrypted page is copied into staging first, so the caller's input is never
        // encrypted in place.
        std::memcpy(rec.pData + start, in + at, static_cast<size_t>(slot.length));
        if (!SealPageData(rec, rec.pData, dataSize, key)) {
          failure = lastError_;
          break;
        }
      }
      // The encoded header lives in the slot, so it remains valid until the run's single write.
      rec.Encode(slot.header);
      pieces[2 * (ready - first)] = {slot.header, kPageHeaderSize};
      pieces[2 * (ready - first) + 1] = {const_cast<uint8_t*>(stored),
                                         static_cast<size_t>(dataSize)};
      at += slot.length;
    }
    // The pages made ready go out with one write, even when a later one failed.
    const int64_t written = ready == first ? 0
                                           : file_->WriteAt(PagePosition(pageNos[first]),
                                                            {pieces, 2 * (ready - first)});
    // Only pages written in full are counted. The first shortfall is reported as a header or data
    // error, depending on where the write stopped.
    for (size_t k = first; k < ready; ++k) {
      const int64_t pageAt = static_cast<int64_t>(k - first) * header_.PageSize;
      if (written < pageAt + header_.PageSize) {
        Fail(written < pageAt + kPageHeaderSize ? kPageHeaderWriteError : kPageDataWriteError);
        return done;
      }
      done += slots[k - first].length;
    }
    // A failure while preparing a page is reported only after the pages before it have been
    // written and counted.
    if (failure != 0) {
      Fail(failure);
      return done;
    }
    first = end;
  }
  return done;
}

bool TPageFileManager::AddPages(int32_t n) {
  // Rejects a negative count and any count that would push PageCount past INT32_MAX.
  if (n < 0 || n > INT32_MAX - header_.PageCount) return false;
  const int64_t newSize = PagePosition(header_.PageCount + n);
  try {
    file_->SetSize(newSize);
  } catch (const Exception&) {
    return false;
  }
  // The size is read back because SetSize may return without reaching it. The header's count
  // changes only after the stream has really grown.
  if (file_->Size() != newSize) return false;
  header_.PageCount += n;
  SaveHeader();
  return true;
}

bool CheckContainerPassword(const std::string& fileName, const std::string& password) {
  // Opens the whole container with this password and otherwise default options. A missing or
  // damaged file raises as in the constructor, while a wrong password only yields false.
  return TPageFileManager(fileName, {.password = password}).PasswordAccepted();
}

bool IsContainerEncrypted(const std::string& fileName) {
  // Opens with default options and no password. An encrypted container still opens, since the
  // password is never enforced by the constructor.
  return TPageFileManager(fileName, {}).Header().EncryptionType != 0;
}

}  // namespace quillo
