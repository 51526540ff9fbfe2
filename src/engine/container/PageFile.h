#pragma once
// TPageFileManager: the container stream seen as an array of fixed-size pages.
//
// Page n starts at stream position n x PageSize. Page 0 holds the container
// header (ContainerHeader.h) in its first 256 bytes; every later page is a
// 32-byte page header and PageDataSize = PageSize - 32 data bytes. Reading a
// page checks its checksum and decrypts its data; writing encrypts the data in
// the caller's buffer and stores its checksum. Once pages are added the stream
// is PageCount x PageSize bytes long; a new container is only its header.
// A page is read with one positioned read, and a run of pages that follow
// each other in the stream with one read as well (ReadPageRange).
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

#include "engine/container/ContainerHeader.h"
#include "engine/container/HugeFile.h"
#include "engine/container/PageCipher.h"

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

  // Creates (kCreateMode) or opens the container. pageSize, extentPageCount and
  // partSize matter only when creating; opening uses the stored values.
  // Raises on a bad parameter, a missing file, a damaged header or a failed creation.
  TPageFileManager(const std::string& fileName, uint32_t mode, const std::string& password,
                   const std::string& question, const std::string& answer, bool inMemory,
                   int32_t pageSize, int32_t extentPageCount, int64_t partSize);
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
  // decrypted as by ReadPage; the data of a page the range covers whole goes
  // straight into out. Returns the bytes delivered, which stop short at the
  // first page that fails (LastError says why) or when the list ends. Bytes of
  // out past the count returned may have been overwritten.
  int64_t ReadPageRange(std::span<const int32_t> pageNos, int64_t offset, uint8_t* out,
                        int64_t count, std::string_view key = {});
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
  TBSFSHugeFile& File() { return *file_; }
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
  // Checks size stored data bytes against their page header and decrypts them in place.
  bool OpenPageData(const TPageHeader& header, uint8_t* data, int32_t size, std::string_view key);
  bool Fail(int32_t code) {
    lastError_ = code;
    return false;
  }

  std::unique_ptr<TBSFSHugeFile> file_;
  std::string fileName_;
  bool inMemory_;
  TContainerHeader header_;
  bool readOnly_;
  bool exclusive_;
  std::string pageKey_;
  int32_t lastError_ = 0;
  std::string password_;
  bool passwordAccepted_ = true;
  TPageCipher cipher_;
  // Whole pages of which a range read wants only a part: the first and the last.
  std::vector<uint8_t> partialPages_;
};

// False only when the container is encrypted and password does not open it.
bool CheckContainerPassword(const std::string& fileName, const std::string& password);
bool IsContainerEncrypted(const std::string& fileName);

}  // namespace quillo
