#pragma once
// TPageFileManager: the container stream seen as an array of fixed-size pages.
//
// Page n starts at stream position n x PageSize. Page 0 holds the container
// header (ContainerHeader.h) in its first 256 bytes; every later page is a
// 32-byte page header and PageDataSize = PageSize - 32 data bytes. Reading a
// page checks its checksum and decrypts its data; writing encrypts the data in
// the caller's buffer and stores its checksum. Once pages are added the stream
// is PageCount x PageSize bytes long; a new container is only its header.
// A page is read or written with one positioned call, and so is a run of
// pages that follow each other in the stream (ReadPageRange, WritePageRange).
//
// Opening checks every stored header value before anything uses it, so a
// damaged header is a clean open failure (an exception), never a division by
// zero, an oversized allocation or a stream grown by garbage.
//
// Not thread-safe: the layers above serialise access.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "brisa/container/ContainerErrors.h"
#include "brisa/container/ContainerHeader.h"
#include "brisa/container/ContainerOptions.h"
#include "brisa/container/PageCipher.h"
#include "brisa/container/PartChain.h"

namespace quillo {

// One page in memory: its header and a pointer to its data bytes.
// InitPageRecord points pData at a buffer the record owns.
struct TPageRecord : TPageHeader {
  uint8_t* pData = nullptr;
  std::vector<uint8_t> OwnedData;
};

class TPageFileManager {
 public:
  // Open modes: the low two bits are the access (0 read only, 1 write only,
  // 2 read and write), 0x10 asks for exclusive sharing; kCreateMode creates.
  static constexpr uint32_t kCreateMode = 0xFFFF;
  static constexpr uint32_t kExclusiveMode = 0x10;
  // The page sizes a container may have, each with its extent size.
  struct PageGeometry {
    int32_t PageSize;
    int32_t ExtentPageCount;
  };
  static constexpr PageGeometry kPageGeometries[] = {{600, 2}, {4096, 8}, {8192, 16}};
  // The most pages a range read or write moves with one call.
  static constexpr size_t kMaxRunPages = 64;

  // Creates (kCreateMode) or opens the container. Raises on a bad parameter,
  // a missing file, a damaged header or a failed creation.
  TPageFileManager(const std::string& fileName, const ContainerOptions& options);
  TPageFileManager(const TPageFileManager&) = delete;
  TPageFileManager& operator=(const TPageFileManager&) = delete;

  // Reads the stored header; false when it is short or its magic or checksum is wrong.
  bool LoadHeader();
  // Writes the header with a fresh checksum; does nothing when read-only.
  void SaveHeader();

  // key empty means PageKey; size below 0 means PageDataSize, and size 0 reads
  // or writes only the page header. False with LastError set on failure.
  bool ReadPage(TPageRecord& rec, int32_t pageNo, std::string_view key = {}, int32_t size = -1);
  bool WritePage(TPageRecord& rec, int32_t pageNo, std::string_view key = {}, int32_t size = -1);
  // Reads count bytes of page data into out: they begin offset bytes into the
  // data of pageNos[0] (offset below PageDataSize) and go on through the data
  // of the following listed pages. Every page is read whole and checked and
  // decrypted as by ReadPage; pages that follow each other in the stream are
  // read with one call, and a page the range covers whole is decrypted (or
  // copied) straight into out. Returns the bytes delivered, which stop short
  // at the first page that fails (LastError says why) or when the list ends.
  // With pastChecksums a page whose data fails its checksum is delivered all
  // the same (for data that carries checksums of its own).
  int64_t ReadPageRange(std::span<const int32_t> pageNos, int64_t offset, uint8_t* out,
                        int64_t count, std::string_view key = {}, bool pastChecksums = false);
  // Writes count bytes from in into page data laid out as for ReadPageRange.
  // Every page becomes a page of pageType, encrypted by encryptionType, with
  // ChecksumType 0 and NextPageNo -1; a page the range covers only in part is
  // read first (as by ReadPage, keeping its NextPageNo) so that its other
  // bytes stay. Pages that follow each other in the stream go out with one
  // write. Returns the bytes written, which stop short at the first page that
  // fails (LastError says why); the pages before it are written.
  int64_t WritePageRange(std::span<const int32_t> pageNos, int64_t offset, const uint8_t* in,
                         int64_t count, uint8_t pageType, uint8_t encryptionType,
                         std::string_view key = {});
  // Grows the stream by n pages and saves the header; false when it cannot.
  bool AddPages(int32_t n);
  void Flush() { file_->FlushAll(); }

  void InitPageRecord(TPageRecord& rec) const;
  static void FreePageRecord(TPageRecord& rec);

  int64_t PagePosition(int32_t pageNo) const {
    return static_cast<int64_t>(pageNo) * header_.PageSize;
  }
  int32_t PageDataSize() const { return header_.PageSize - kPageHeaderSize; }

  // The layers above read and change header fields directly and then call SaveHeader.
  TContainerHeader& Header() { return header_; }
  const TContainerHeader& Header() const { return header_; }
  PartChain& File() { return *file_; }
  const std::string& FileName() const { return fileName_; }
  bool InMemory() const { return inMemory_; }
  bool ReadOnly() const { return readOnly_; }
  bool Exclusive() const { return exclusive_; }
  const std::string& PageKey() const { return pageKey_; }
  int32_t LastError() const { return lastError_; }
  const std::string& Password() const { return password_; }
  // False only when the container is encrypted and Password does not open it.
  bool PasswordAccepted() const { return passwordAccepted_; }

 private:
  void CreateContainer(const std::string& question, const std::string& answer, int32_t pageSize,
                       int32_t extentPageCount, int64_t partSize);
  void OpenContainer();
  // Raises when a stored header value cannot be used.
  void CheckStoredHeader() const;
  // Checks size stored data bytes against their page header and puts their
  // plain bytes at plain (which may be stored itself, or memory apart from it);
  // pastChecksum lets a checksum mismatch pass.
  bool OpenPageData(const TPageHeader& header, const uint8_t* stored, int32_t size,
                    std::string_view key, uint8_t* plain, bool pastChecksum = false);
  // Encrypts size data bytes in place by the header's type and sets its checksum.
  bool SealPageData(TPageHeader& header, uint8_t* data, int32_t size, std::string_view key);
  // How many of the listed pages a range of count bytes at offset touches.
  size_t PagesCovering(std::span<const int32_t> pageNos, int64_t offset, int64_t count) const;
  // The end of the run from pageNos[first]: pages of the container numbered one
  // after another, at most kMaxRunPages, not past end; first when that page is no page.
  size_t RunEnd(std::span<const int32_t> pageNos, size_t first, size_t end) const;
  // Scratch room for the data of the given number of pages.
  uint8_t* Staging(size_t pages);
  // Scratch room for the given number of whole pages read from stream position.
  uint8_t* RunBuffer(int64_t position, size_t pages);
  bool Fail(int32_t code) {
    lastError_ = code;
    return false;
  }

  std::unique_ptr<PartChain> file_;
  std::string fileName_;
  bool inMemory_;
  TContainerHeader header_;
  bool readOnly_;
  bool exclusive_;
  std::string pageKey_;
  int32_t lastError_ = 0;
  std::string password_;
  Env& env_;
  bool passwordAccepted_ = true;
  TPageCipher cipher_;
  // Page data that cannot be read or written in the caller's buffer directly.
  std::vector<uint8_t> staging_;
};

// False only when the container is encrypted and password does not open it.
bool CheckContainerPassword(const std::string& fileName, const std::string& password);
bool IsContainerEncrypted(const std::string& fileName);

}  // namespace quillo
