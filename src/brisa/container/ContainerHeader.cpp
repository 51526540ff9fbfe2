/*
 * Converts the container header, its password record and the page headers to and from their
 * little-endian byte layouts, and computes page checksums by checksum type. Both Encode methods
 * that fill a whole block zero it first, so reserved bytes are written as zero. Decode fills every
 * field before it checks the magic and checksum, so a caller must test its result before trusting
 * the values.
 */
#include "brisa/container/ContainerHeader.h"

#include <cstring>

#include "base/LittleEndian.h"
#include "codecs/Checksums.h"

namespace quillo {

namespace {

// The header checksum starts past the magic and the checksum word, so the checksum can be stored
// at offset 8 after it is computed without changing it.
constexpr int kChecksumFrom = 12;

}  // namespace

// Writes 32 + 32 + 4 + 4 + 100 = 172 bytes, so out must have room for kPasswordRecordSize bytes.
void TPasswordRecord::Encode(uint8_t* out) const {
  std::memcpy(out, EncryptedKey.data(), 32);
  std::memcpy(out + 32, EncryptedPassword.data(), 32);
  StoreLE<uint32_t>(out + 64, KeyCheck);
  StoreLE<uint32_t>(out + 68, PasswordCheck);
  std::memcpy(out + 72, EncryptedQuestion.data(), 100);
}

void TPasswordRecord::Decode(const uint8_t* in) {
  std::memcpy(EncryptedKey.data(), in, 32);
  std::memcpy(EncryptedPassword.data(), in + 32, 32);
  KeyCheck = LoadLE<uint32_t>(in + 64);
  PasswordCheck = LoadLE<uint32_t>(in + 68);
  std::memcpy(EncryptedQuestion.data(), in + 72, 100);
}

void TContainerHeader::Encode(uint8_t* out) {
  // The reserved bytes 225..255 lie inside the checksummed range, so they must be zero before
  // Xor32Words runs.
  std::memset(out, 0, kContainerHeaderSize);
  std::memcpy(out, kContainerHeaderMagic.data(), kContainerHeaderMagic.size());
  StoreLE<float>(out + 12, Version);
  const int32_t fields[] = {PageSize,     ExtentPageCount, FirstExtentPage,
                            GAMPageCount, PFSPageCount,    DirPageCount,
                            FirstDirPage, DirItemCount,    PageCount};
  // Nine int32 fields at offsets 16, 20, ..., 48 in this order; Decode reads its own array in the
  // same order, so both lists must change together.
  for (size_t i = 0; i < std::size(fields); ++i) StoreLE<int32_t>(out + 16 + 4 * i, fields[i]);
  PasswordRecord.Encode(out + 52);
  out[224] = EncryptionType;
  // Computed only after every other byte is in place.
  HeaderChecksum = Xor32Words(out + kChecksumFrom, kContainerHeaderSize - kChecksumFrom);
  StoreLE<uint32_t>(out + 8, HeaderChecksum);
}

bool TContainerHeader::Decode(const uint8_t* in) {
  HeaderChecksum = LoadLE<uint32_t>(in + 8);
  Version = LoadLE<float>(in + 12);
  int32_t* fields[] = {&PageSize,     &ExtentPageCount, &FirstExtentPage,
                       &GAMPageCount, &PFSPageCount,    &DirPageCount,
                       &FirstDirPage, &DirItemCount,    &PageCount};
  for (size_t i = 0; i < std::size(fields); ++i) *fields[i] = LoadLE<int32_t>(in + 16 + 4 * i);
  PasswordRecord.Decode(in + 52);
  EncryptionType = in[224];
  return std::memcmp(in, kContainerHeaderMagic.data(), kContainerHeaderMagic.size()) == 0 &&
         HeaderChecksum == Xor32Words(in + kChecksumFrom, kContainerHeaderSize - kChecksumFrom);
}

uint32_t ComputeChecksum(uint8_t checksumType, const uint8_t* data, size_t count) {
  switch (checksumType) {
    case 0:
      return Xor32Words(data, count);
    case 1:
      // The CRC-16 result is widened into the 32-bit return value.
      return Crc16Arc(data, count);
    default:
      return 0;
  }
}

bool VerifyChecksum(uint8_t checksumType, const uint8_t* data, size_t count, uint32_t checksum) {
  // Types above 1 return true without computing anything.
  return checksumType > 1 || ComputeChecksum(checksumType, data, count) == checksum;
}

void TPageHeader::Encode(uint8_t* out) const {
  // Clears all 32 bytes so that bytes 11..31 are stored as zero.
  std::memset(out, 0, kPageHeaderSize);
  StoreLE<int32_t>(out, NextPageNo);
  StoreLE<uint32_t>(out + 4, Checksum);
  out[8] = PageType;
  out[9] = EncryptionType;
  out[10] = ChecksumType;
}

void TPageHeader::Decode(const uint8_t* in) {
  NextPageNo = LoadLE<int32_t>(in);
  Checksum = LoadLE<uint32_t>(in + 4);
  PageType = in[8];
  EncryptionType = in[9];
  ChecksumType = in[10];
}

}  // namespace quillo
