#pragma once
// The stored structures of the page file: the 256-byte container header at
// stream position 0, the 172-byte password record inside it, and the 32-byte
// header in front of every later page. All integers little-endian.
//
// Container header (TContainerHeader):
//   offset size field
//   0      8    magic "KOSFSSGN"
//   8      4    HeaderChecksum   XOR of the 61 32-bit words at bytes 12..255
//   12     4    Version          single-precision 2.12 (14 AE 07 40); not checked on reading
//   16     4    PageSize         600, 4096 or 8192
//   20     4    ExtentPageCount  pages per extent
//   24     4    FirstExtentPage  1
//   28     4    GAMPageCount
//   32     4    PFSPageCount
//   36     4    DirPageCount
//   40     4    FirstDirPage     0 while there is none
//   44     4    DirItemCount
//   48     4    PageCount        pages in the stream, page 0 included
//   52     172  PasswordRecord   all zero without a password
//   224    1    EncryptionType   0 none, 1 Rijndael
//   225    31   reserved, zero
//
// Password record (TPasswordRecord):
//   0   32  EncryptedKey       32 random bytes (1..254) encrypted with the password
//   32  32  EncryptedPassword  NUL-padded password encrypted with the answer, or zero
//   64  4   KeyCheck           CRC-16 of the 32 plain key bytes
//   68  4   PasswordCheck      CRC-16 of the 32-byte plain password block, or zero
//   72  100 EncryptedQuestion  NUL-padded question encrypted with a fixed key, or zero
//
// Page header (TPageHeader), at the start of pages 1 and up:
//   0   4   NextPageNo      next page of a chain, -1 none
//   4   4   Checksum        of the stored data bytes, by ChecksumType
//   8   1   PageType        1 dir, 2 GAM, 3 SGAM, 4 PFS, 5 file map, 6 file data
//   9   1   EncryptionType  0 none, 1 Rijndael
//   10  1   ChecksumType    0 XOR-32, 1 CRC-16, other: not checked
//   11  21  reserved, zero

#include <array>
#include <cstdint>
#include <string_view>

namespace quillo {

inline constexpr int kContainerHeaderSize = 256;
inline constexpr int kPasswordRecordSize = 172;
inline constexpr int kPageHeaderSize = 32;
inline constexpr std::string_view kContainerHeaderMagic = "KOSFSSGN";
inline constexpr float kContainerVersion = 2.12f;

struct TPasswordRecord {
  std::array<uint8_t, 32> EncryptedKey{};
  std::array<uint8_t, 32> EncryptedPassword{};
  uint32_t KeyCheck = 0;
  uint32_t PasswordCheck = 0;
  std::array<uint8_t, 100> EncryptedQuestion{};

  void Encode(uint8_t* out) const;
  void Decode(const uint8_t* in);
};

struct TContainerHeader {
  uint32_t HeaderChecksum = 0;
  float Version = 0;
  int32_t PageSize = 0;
  int32_t ExtentPageCount = 0;
  int32_t FirstExtentPage = 0;
  int32_t GAMPageCount = 0;
  int32_t PFSPageCount = 0;
  int32_t DirPageCount = 0;
  int32_t FirstDirPage = 0;
  int32_t DirItemCount = 0;
  int32_t PageCount = 0;
  TPasswordRecord PasswordRecord;
  uint8_t EncryptionType = 0;

  // Writes the 256 stored bytes with a freshly computed HeaderChecksum (also stored here).
  void Encode(uint8_t* out);
  // Reads 256 stored bytes; true when the magic and HeaderChecksum are right.
  bool Decode(const uint8_t* in);
};

// The checksum of bytes by a page's checksum type; 0 for types other than 0 and 1.
uint32_t ComputeChecksum(uint8_t checksumType, const uint8_t* data, size_t count);
// True when checksum matches; always true for types other than 0 and 1.
bool VerifyChecksum(uint8_t checksumType, const uint8_t* data, size_t count, uint32_t checksum);

struct TPageHeader {
  int32_t NextPageNo = -1;
  uint32_t Checksum = 0;
  uint8_t PageType = 0;
  uint8_t EncryptionType = 0;
  uint8_t ChecksumType = 0;

  void Encode(uint8_t* out) const;
  void Decode(const uint8_t* in);
};

}  // namespace quillo
