#pragma once
// The blob values of a table: their headers and block lists in the blob
// index (".bif"), held whole in memory and replaced whole when saved, and
// their bytes in the blob data file (".bdf"). That file has no header:
// block b lies at b * BlockSize, and a value's stored bytes fill the blocks
// of its parts in order, with zeros in the rest of the last one.
//
// A value is stored compressed by the table's level, then enciphered when
// the table is encrypted, and carries a CRC text of the plain bytes. Its
// stored bytes are written to the blob data file at once, to blocks that no
// saved index points to, so the buffer log never holds them; a value held
// in a memory stream is written and read in place. A
// graphic is stored without its 8-byte header (IsStreamGraphic). All
// integers little-endian.
//
// Blob index file, tables of version 1.249 and above (an older table's file
// is the image alone, uncompressed; versions from 1.249 below 2.199 are
// refused):
//   offset size field
//   0      4    ImageSize  bytes of the image once inflated, at least 24
//   4      -    the image, one zlib stream (compression mode 1)
//
// The image begins with the 24-byte file header (TBlobFileHeader):
//   0   4   BlockSize       bytes per block of the blob data file
//   4   4   FreePartCount   parts in the free list
//   8   4   BlobFieldCount  the table's blob fields
//   12  4   RecordCount     records with blob headers; on opening, the table
//                           header's count rules
//   16  8   Version         double; not used on reading (the table's version is)
//
// then RecordCount * BlobFieldCount blob headers (BlobHeader) of 32 bytes,
// record by record, a record's blob fields in field order:
//   0   4   PartCount       runs of blocks holding the value, 0 without a value
//   4   4   PartListOffset  image offset of the value's parts; written for every
//                           header, read only when PartCount > 0
//   8   4   StoredSize      bytes stored (compressed, enciphered)
//   12  4   PlainSize       bytes of the value
//   16  16  Crc             length byte, at most 15 characters, zeros: the CRC text
//                           of the plain value (RecordCrypt.h)
//
// then each header's PartCount parts, in header order, and last the
// FreePartCount parts of the free list, which end the image. A part
// (BlobPart), 8 bytes:
//   0   4   FirstBlock      block number in the blob data file
//   4   4   BlockCount

#include <cstdint>
#include <string>
#include <vector>

#include "base/ScratchBuffer.h"
#include "brisa/tables/BlobParts.h"
#include "brisa/tables/TableState.h"
#include "codecs/Compression.h"

namespace quillo {

class TStream;

struct BlobHeader {
  int32_t PartCount = 0;
  int32_t PartListOffset = 0;
  int32_t StoredSize = 0;
  int32_t PlainSize = 0;
  std::string Crc;  // at most 15 characters
  std::vector<BlobPart> Parts;
};

struct TBlobFileHeader {
  int32_t BlockSize = 512;
  int32_t FreePartCount = 0;
  int32_t BlobFieldCount = 0;
  int32_t RecordCount = 0;
  double Version = 4.5;
};

inline constexpr size_t kBlobFileHeaderSize = 24;
inline constexpr size_t kBlobHeaderSize = 32;

class TBlobStore {
 public:
  explicit TBlobStore(TTableState& table) : table_(table) {}

  // Reads the blob index file; raises on a damaged one.
  void LoadBlobHeaders();
  // Writes the blob index file; without force nothing happens on a
  // read-only table.
  void SaveBlobHeaders(bool force);
  // An empty index for a new table.
  void Reset(int32_t blobFieldCount, int32_t blockSize);

  // Replaces the stream's content with the value and rewinds it; a table
  // without blob record slots leaves the stream as it is. On an error the
  // stream is left empty.
  void ReadBLOBValue(TStream& stream, int32_t fieldNo, int32_t recNo);
  // Stores the stream's content as the value (compressed, enciphered, in
  // blocks taken from the free list's end, then new ones) and writes it to
  // the blob data file; an empty stream deletes the value. On an error the
  // old value stays.
  void WriteBLOBValue(TStream& stream, int32_t fieldNo, int32_t recNo);
  void DeleteBLOBValue(int32_t fieldNo, int32_t recNo);
  void koAddBLOBRecord();
  void koDeleteBLOBRecord(int32_t recNo);

  TBlobFileHeader blobFileHeader;
  std::vector<BlobHeader> headers;
  std::vector<int32_t> blobMap;  // per blob record slot: index of its first header
  std::vector<BlobPart> freeParts;
  // Blocks of deleted and replaced values. The blob index on disk may still
  // point to them, so they become free only once the index is saved.
  std::vector<BlobPart> releasedParts;
  int32_t TotalBlocks = 0;

  // The header of a record's blob field.
  BlobHeader& HeaderOf(int32_t fieldNo, int32_t recNo, const char* operation);

 private:
  int32_t Ordinal(int32_t fieldNo, const char* operation) const;
  // Raises when the header's sizes do not fit its blocks or the blocks the
  // blob data file.
  void CheckStoredSizes(const BlobHeader& header);
  // Reads the value's first count stored bytes (at most StoredSize) into out.
  void ReadStoredBytes(const BlobHeader& header, uint8_t* out, size_t count);
  // Writes the bytes over the blocks of the parts, each part in one call,
  // and zeros up to the end of the last block.
  void WriteStoredBytes(const std::vector<BlobPart>& parts, const uint8_t* bytes, size_t count);
  // Blocks for a value of need blocks: from the end of the free list first.
  std::vector<BlobPart> TakeBlocks(int32_t need);
  // Lets go of working room beyond what a usual value needs.
  void TrimBuffers();

  TTableState& table_;
  // Working room kept from one value to the next: the packed value, and the
  // stored bytes that do not go straight to or from the caller's stream.
  ValueCodec codec_;
  ScratchBuffer scratch_;
};

// True when the stream starts with the 8-byte graphic header (1, 0, 0, 1,
// four bytes, then "BM"); the stream is left at position 0.
bool IsStreamGraphic(TStream& stream);

}  // namespace quillo
