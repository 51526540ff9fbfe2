/*
 * Keeps a table's blob values. LoadBlobHeaders parses the whole blob index image into headers,
 * per-record offsets (blobMap) and the free list. Reads, writes and deletes then work on those
 * in-memory headers and move block runs between freeParts, releasedParts and new blocks counted by
 * TotalBlocks. SaveBlobHeaders rebuilds the whole index and replaces the file. Value bytes reach
 * the blob data file as soon as they are written; only the index waits for a save. Blocks dropped
 * by deletes, replacements or failed writes therefore sit in releasedParts until the save adds
 * them to the free list.
 */
#include "brisa/tables/BlobStore.h"

#include <cstring>
#include <limits>

#include "base/Exception.h"
#include "base/LittleEndian.h"
#include "base/MemoryStream.h"
#include "base/ScopeGuard.h"
#include "base/Stream.h"
#include "brisa/container/EngineFile.h"
#include "brisa/tables/FieldTypes.h"
#include "brisa/tables/RecordCrypt.h"
#include "codecs/ChecksumHashes.h"
#include "codecs/Cipher.h"
#include "codecs/Compression.h"

namespace quillo {
namespace {

// Below: the image is stored as it is.
constexpr double kCompressedImageVersion = 1.249;
// Below: a compressed image (and zlib-compressed values) cannot be read.
constexpr double kCurrentBlobVersion = 2.199;
// One length byte plus at most 15 CRC characters: 1 + 15 = 16 bytes, placed at offset 16 of each
// 32-byte header.
constexpr size_t kStoredCrcSize = 16;

[[noreturn]] void Damaged(const std::string& file) {
  throw Exception("Error in TBrisaDataManager.LoadBlobHeaders - blob index file " + file +
                  " is damaged.");
}

std::string WholeFile(EngineFile& file) {
  std::string bytes(static_cast<size_t>(file.Size()), '\0');
  file.Seek(0, SeekOrigin::Beginning);
  file.ReadBuffer(bytes.data(), static_cast<int32_t>(bytes.size()));
  return bytes;
}

}  // namespace

// Bytes 4 to 7 are not checked. A stream shorter than 10 bytes is never a graphic. The stream is
// rewound on every path.
bool IsStreamGraphic(TStream& stream) {
  uint8_t head[10] = {};
  bool graphic = false;
  if (stream.Size() >= 10) {
    stream.SetPosition(0);
    graphic = stream.Read(head, 10) == 10 && head[0] == 1 && head[1] == 0 && head[2] == 0 &&
              head[3] == 1 && head[8] == 'B' && head[9] == 'M';
  }
  stream.SetPosition(0);
  return graphic;
}

// Version keeps TBlobFileHeader's default. With no blocks counted, the first value written starts
// at block 0.
void TBlobStore::Reset(int32_t blobFieldCount, int32_t blockSize) {
  blobFileHeader = TBlobFileHeader{};
  blobFileHeader.BlockSize = blockSize;
  blobFileHeader.BlobFieldCount = blobFieldCount;
  headers.clear();
  blobMap.clear();
  freeParts.clear();
  releasedParts.clear();
  TotalBlocks = 0;
}

void TBlobStore::LoadBlobHeaders() {
  EngineFile& file = *table_.blobIndexFile;
  const std::string& name = file.FileName();
  const double version = table_.tableHeader.Version;
  std::string image = WholeFile(file);
  // The table header's version, not the index's own Version field, chooses the format; below 1.249
  // the file is the plain image itself.
  if (version >= kCompressedImageVersion) {
    if (image.size() < 4) Damaged(name);
    if (version < kCurrentBlobVersion)
      throw Exception(
          "Unsupported table format. Please contact the maker of this program to convert it.");
    // The first 4 bytes give the inflated size; the packed stream fills the rest of the file.
    const int32_t imageSize = LoadLE<int32_t>(image.data());
    const int64_t packed = static_cast<int64_t>(image.size()) - 4;
    // The inflater itself never makes more than the stored bytes can hold.
    if (imageSize < static_cast<int32_t>(kBlobFileHeaderSize)) Damaged(name);
    std::string plain;
    int64_t size = imageSize;
    // size goes in as the expected output length and must come back unchanged, so a stream that
    // inflates to any other length counts as a failure.
    if (!koDecompressBuffer(image.data() + 4, static_cast<size_t>(packed), plain, 1, size) ||
        size != imageSize)
      throw Exception("Error in TBrisaDataManager.LoadBlobHeaders - cannot decompress " + name +
                      ".");
    image = std::move(plain);
  }
  if (image.size() < kBlobFileHeaderSize) Damaged(name);
  const auto* bytes = reinterpret_cast<const uint8_t*>(image.data());
  const int64_t imageSize = static_cast<int64_t>(image.size());

  TBlobFileHeader h;
  h.BlockSize = LoadLE<int32_t>(bytes);
  h.FreePartCount = LoadLE<int32_t>(bytes + 4);
  h.BlobFieldCount = LoadLE<int32_t>(bytes + 8);
  h.RecordCount = LoadLE<int32_t>(bytes + 12);
  h.Version = LoadLE<double>(bytes + 16);
  // The product is taken in 64 bits: 100000 records × 1000 fields × 32 bytes is 3.2e9, more than
  // int32 holds.
  const int64_t headerBytes =
      static_cast<int64_t>(h.RecordCount) * h.BlobFieldCount * kBlobHeaderSize;
  // The file header, every blob header and the free list must all fit in the image, and records
  // without any blob field are taken as damage.
  if (h.BlockSize <= 0 || h.FreePartCount < 0 || h.BlobFieldCount < 0 || h.RecordCount < 0 ||
      (h.RecordCount > 0 && h.BlobFieldCount == 0) ||
      static_cast<int64_t>(kBlobFileHeaderSize) + headerBytes + int64_t{h.FreePartCount} * 8 >
          imageSize)
    Damaged(name);

  const auto readParts = [&](int64_t offset, int32_t count) {
    // Each part list is bounds-checked on 64-bit offsets before any byte is read, so a bad
    // PartListOffset or PartCount raises instead of reading past the image.
    if (count < 0 || offset < 0 || offset + int64_t{count} * 8 > imageSize) Damaged(name);
    std::vector<BlobPart> parts(static_cast<size_t>(count));
    for (BlobPart& part : parts) {
      part.FirstBlock = LoadLE<int32_t>(bytes + offset);
      part.BlockCount = LoadLE<int32_t>(bytes + offset + 4);
      if (part.FirstBlock < 0 || part.BlockCount < 0) Damaged(name);
      offset += 8;
    }
    return parts;
  };

  std::vector<BlobHeader> loaded(static_cast<size_t>(headerBytes / kBlobHeaderSize));
  const uint8_t* at = bytes + kBlobFileHeaderSize;
  for (BlobHeader& header : loaded) {
    header.PartCount = LoadLE<int32_t>(at);
    header.PartListOffset = LoadLE<int32_t>(at + 4);
    header.StoredSize = LoadLE<int32_t>(at + 8);
    header.PlainSize = LoadLE<int32_t>(at + 12);
    // The length byte is clamped to 15, so 17 + 15 = 32 keeps the copy inside the header even when
    // the byte is damaged.
    header.Crc.assign(reinterpret_cast<const char*>(at + 17),
                      std::min<size_t>(at[16], kStoredCrcSize - 1));
    if (header.PartCount > 0) header.Parts = readParts(header.PartListOffset, header.PartCount);
    at += kBlobHeaderSize;
  }
  // The free list is found from the image's end, since it ends the image.
  freeParts = readParts(imageSize - int64_t{h.FreePartCount} * 8, h.FreePartCount);
  headers = std::move(loaded);
  blobMap.clear();
  // After loading, the headers lie record after record: with 3 blob fields, record 2's headers
  // start at index 6.
  for (int32_t r = 0; r < h.RecordCount; ++r) blobMap.push_back(r * h.BlobFieldCount);
  blobFileHeader = h;
  table_.BLOBBlockSize = h.BlockSize;
  // A trailing partial block is not counted: a 1300-byte data file with 512-byte blocks gives 2
  // blocks.
  TotalBlocks = table_.blobDataFile ? table_.blobDataFile->Size() / h.BlockSize : 0;
}

void TBlobStore::SaveBlobHeaders(bool force) {
  // force writes even a read-only table or one without blob fields.
  if (!force && (table_.ReadOnly || blobFileHeader.BlobFieldCount == 0)) return;
  TBlobFileHeader& h = blobFileHeader;
  // The index saved no longer points to released blocks: they are free now.
  freeParts.insert(freeParts.end(), releasedParts.begin(), releasedParts.end());
  releasedParts.clear();
  // With no records, nothing points to any block, so the data file is truncated and the free list
  // emptied.
  if (h.RecordCount == 0) {
    freeParts.clear();
    TotalBlocks = 0;
    table_.blobDataFile->SetSize(0);
  }
  h.FreePartCount = static_cast<int32_t>(freeParts.size());
  std::string image(kBlobFileHeaderSize, '\0');
  auto* bytes = reinterpret_cast<uint8_t*>(image.data());
  StoreLE<int32_t>(bytes, h.BlockSize);
  StoreLE<int32_t>(bytes + 4, h.FreePartCount);
  StoreLE<int32_t>(bytes + 8, h.BlobFieldCount);
  StoreLE<int32_t>(bytes + 12, h.RecordCount);
  StoreLE<double>(bytes + 16, h.Version);

  if (h.RecordCount > 0) {
    // The part lists start right after the blob headers. Each header gets the current position,
    // and position moves on by 8 bytes per part, in the same order the parts are appended.
    // Example: 2 records of 1 field give 24 + 64 = 88; a first header with 3 parts gets 88, the
    // next 112.
    int32_t position = static_cast<int32_t>(kBlobFileHeaderSize) +
                       h.RecordCount * h.BlobFieldCount * static_cast<int32_t>(kBlobHeaderSize);
    std::string partLists;
    for (int32_t r = 0; r < h.RecordCount; ++r) {
      for (int32_t k = 0; k < h.BlobFieldCount; ++k) {
        // Headers are reached through blobMap, so records are saved in slot order and headers of
        // deleted records are left out. The next load then finds them contiguous again.
        BlobHeader& header = headers[static_cast<size_t>(blobMap[static_cast<size_t>(r)] + k)];
        header.PartListOffset = position;
        // A header without stored bytes is saved as no value at all.
        if (header.StoredSize <= 0) {
          header.StoredSize = header.PlainSize = header.PartCount = 0;
          header.Parts.clear();
        }
        uint8_t stored[kBlobHeaderSize] = {};
        StoreLE<int32_t>(stored, header.PartCount);
        StoreLE<int32_t>(stored + 4, header.PartListOffset);
        StoreLE<int32_t>(stored + 8, header.StoredSize);
        StoreLE<int32_t>(stored + 12, header.PlainSize);
        const size_t crcLength = std::min(header.Crc.size(), kStoredCrcSize - 1);
        stored[16] = static_cast<uint8_t>(crcLength);
        std::memcpy(stored + 17, header.Crc.data(), crcLength);
        image.append(reinterpret_cast<const char*>(stored), kBlobHeaderSize);
        for (const BlobPart& part : header.Parts) {
          AppendLE<int32_t>(partLists, part.FirstBlock);
          AppendLE<int32_t>(partLists, part.BlockCount);
        }
        position += 8 * header.PartCount;
      }
    }
    // Part lists were gathered apart from the headers, so here they follow the last header, where
    // the offsets above point.
    image += partLists;
  }
  for (const BlobPart& part : freeParts) {
    AppendLE<int32_t>(image, part.FirstBlock);
    AppendLE<int32_t>(image, part.BlockCount);
  }

  std::string packed;
  // The image is packed with compression mode 1, which the loader's decompress call reads back.
  if (!koCompressBuffer(image.data(), image.size(), packed, 1))
    throw Exception("Error in TBrisaDataManager.SaveBlobHeaders - cannot compress the blob index.");
  std::string file;
  AppendLE<int32_t>(file, static_cast<int32_t>(image.size()));
  file += packed;
  // Whole or not at all: a writer stopped half-way through an index written
  // in place would leave every value of the table unreadable.
  table_.blobIndexFile->Replace(file.data(), static_cast<int32_t>(file.size()));
}

// The ordinal counts the blob fields before fieldNo: with fields [integer, blob, text, blob],
// field 3 has ordinal 1. It raises on an index outside the fields or a field that is not a blob.
int32_t TBlobStore::Ordinal(int32_t fieldNo, const char* operation) const {
  const auto& fields = table_.fieldHeaders;
  if (fieldNo < 0 || static_cast<size_t>(fieldNo) >= fields.size())
    throw Exception(std::string("Error in TBrisaDataManager.") + operation +
                    " - 0 pointer to pFieldHeader, fieldNum = ." + std::to_string(fieldNo));
  if (!IsBlobType(fields[static_cast<size_t>(fieldNo)].FieldType))
    throw Exception(std::string("Error in TBrisaDataManager.") + operation + " - field " +
                    std::to_string(fieldNo) + " is not a blob field.");
  int32_t ordinal = 0;
  for (int32_t f = 0; f < fieldNo; ++f)
    if (IsBlobType(fields[static_cast<size_t>(f)].FieldType)) ++ordinal;
  return ordinal;
}

BlobHeader& TBlobStore::HeaderOf(int32_t fieldNo, int32_t recNo, const char* operation) {
  const int32_t ordinal = Ordinal(fieldNo, operation);
  if (recNo < 0 || recNo >= static_cast<int32_t>(blobMap.size()) ||
      ordinal >= blobFileHeader.BlobFieldCount)
    throw Exception(std::string("Error in TBrisaDataManager.") + operation +
                    " - record number out of range: " + std::to_string(recNo));
  // The sum is taken in 64 bits and checked against headers, so a damaged blobMap entry raises
  // instead of indexing out of range.
  const int64_t index = int64_t{blobMap[static_cast<size_t>(recNo)]} + ordinal;
  if (index < 0 || index >= static_cast<int64_t>(headers.size()))
    throw Exception(std::string("Error in TBrisaDataManager.") + operation +
                    " - blob header out of range.");
  return headers[static_cast<size_t>(index)];
}

void TBlobStore::CheckStoredSizes(const BlobHeader& header) {
  int64_t blocks = 0;
  for (const BlobPart& part : header.Parts) blocks += part.BlockCount;
  // Example: 3 blocks of 512 bytes give 1536, which must cover StoredSize and must not exceed the
  // data file's size.
  const int64_t total = blocks * blobFileHeader.BlockSize;
  if (header.StoredSize < 0 || header.PlainSize < 0 || header.StoredSize > total ||
      total > table_.blobDataFile->Size())
    throw Exception("Error in TBrisaDataManager.koReadBLOBValue - blob header is damaged.");
}

// Each part is read whole until count bytes are in. Example: count 1000, block 512, parts {5,1}
// and {9,2} read 512 bytes at 2560, then 488 bytes at 4608. Each part's end is checked against the
// file before reading.
void TBlobStore::ReadStoredBytes(const BlobHeader& header, uint8_t* out, size_t count) {
  const int64_t blockSize = blobFileHeader.BlockSize;
  EngineFile& data = *table_.blobDataFile;
  const int64_t fileSize = data.Size();
  size_t at = 0;
  for (const BlobPart& part : header.Parts) {
    if (at == count) break;
    const int64_t offset = part.FirstBlock * blockSize;
    const int64_t length = part.BlockCount * blockSize;
    if (offset + length > fileSize) throw Exception("TAbstractFile.ReadBuffer - Stream read error");
    const auto piece = static_cast<size_t>(std::min<int64_t>(length, count - at));
    data.Seek(offset, SeekOrigin::Beginning);
    data.ReadBuffer(out + at, static_cast<int64_t>(piece));
    at += piece;
  }
}

void TBlobStore::ReadBLOBValue(TStream& stream, int32_t fieldNo, int32_t recNo) {
  // A table with no blob records leaves the stream untouched, as documented.
  if (blobFileHeader.RecordCount == 0) return;
  const BlobHeader& header = HeaderOf(fieldNo, recNo, "ReadBLOBValue");
  stream.SetSize(0);
  if (header.PartCount == 0) return;
  // The value is made in a memory stream's own bytes; another stream gets
  // a copy of them.
  auto* memory = dynamic_cast<TMemoryStream*>(&stream);
  if (memory == nullptr) {
    TMemoryStream value;
    // The stream was already emptied above; the value is built in a temporary memory stream and
    // copied in.
    ReadBLOBValue(value, fieldNo, recNo);
    stream.WriteBuffer(value.Memory(), value.Size());
    stream.SetPosition(0);
    return;
  }
  // If anything below raises, the memory stream is emptied.
  UndoOnFailure empty([memory] { memory->SetSize(0); });
  // Sizes are checked against the file before room is made for them.
  CheckStoredSizes(header);
  const std::string error = "Error in TBrisaDataManager.koReadBLOBValue - ";
  const bool encrypted = table_.Encrypted();
  if (encrypted && table_.Password.empty()) throw Exception(error + "no password specified.");
  const auto decipher = [&](uint8_t* bytes, size_t count) {
    if (!encrypted) return;
    try {
      // A new cipher keyed with the table password is made for each call; any failure becomes one
      // decoding error.
      TCipher_Rijndael(table_.Password).DecryptBuffer(bytes, bytes, count);
    } catch (const std::exception&) {
      throw Exception(error + "decoding error.");
    }
  };
  // Memory() is read again at each use, after each SetSize, rather than kept in a pointer.
  const auto Bytes = [memory] { return reinterpret_cast<uint8_t*>(memory->Memory()); };
  const auto storedSize = static_cast<size_t>(std::max(header.StoredSize, 0));
  const auto plainSize = static_cast<size_t>(std::max(header.PlainSize, 0));
  const uint8_t mode = table_.tableHeader.BLOBCompression;
  if (mode == 0) {
    // Without compression the stored bytes are read into the stream itself, deciphered there, and
    // any stored bytes beyond PlainSize are cut off afterwards.
    if (header.PlainSize > header.StoredSize) throw Exception(error + "blob header is damaged.");
    memory->SetSize(header.StoredSize);
    ReadStoredBytes(header, Bytes(), storedSize);
    decipher(Bytes(), storedSize);
    memory->SetSize(header.PlainSize);
  } else {
    const auto decompressError = [&] {
      return Exception(error + "decompressing error, mode=" + std::to_string(mode) + ".");
    };
    // Compressed bytes go into the working room and are inflated from there into the stream.
    uint8_t* stored = scratch_.Room(storedSize);
    ReadStoredBytes(header, stored, storedSize);
    decipher(stored, storedSize);
    // A plain size the stored bytes cannot hold gets no room made for it.
    if ((table_.tableHeader.Version < kCurrentBlobVersion && mode == 1) || plainSize == 0 ||
        plainSize > ValueCodec::MaxPlainSize(storedSize, mode))
      throw decompressError();
    memory->SetSize(header.PlainSize);
    const bool inflated = codec_.DecompressInto(stored, storedSize, mode, Bytes(), plainSize);
    // Room is trimmed before the result is checked, so a failed inflate does not keep a large
    // buffer.
    TrimBuffers();
    if (!inflated) throw decompressError();
  }
  const std::string crc = CrcText(Bytes(), plainSize);
  // The stored CRC text must match the computed one character by character; a stored text shorter
  // than the computed one fails.
  for (size_t i = 0; i < crc.size(); ++i)
    if (i >= header.Crc.size() || header.Crc[i] != crc[i]) throw Exception(error + "crc error");
  stream.SetPosition(0);
}

void TBlobStore::TrimBuffers() {
  // A usual value (a picture, a song) fits; a rare larger one does not stay.
  constexpr size_t kKeptRoom = 16 << 20;
  codec_.Trim(kKeptRoom);
  scratch_.Trim(kKeptRoom);
}

// Free parts are taken from the back of the list, whole or split, and what is missing comes from
// new blocks past TotalBlocks. Example: need 3 with {10,5} last gives part {10,3} and leaves
// {13,2} free. Need 4 with only {7,1} free gives {7,1} and then 3 new blocks starting at
// TotalBlocks.
std::vector<BlobPart> TBlobStore::TakeBlocks(int32_t need) {
  std::vector<BlobPart> parts;
  int32_t got = 0;
  while (got < need && !freeParts.empty()) {
    BlobPart& free = freeParts.back();
    if (free.BlockCount > need - got) {
      parts.push_back({free.FirstBlock, need - got});
      free.FirstBlock += need - got;
      free.BlockCount -= need - got;
      got = need;
    } else {
      parts.push_back(free);
      got += free.BlockCount;
      freeParts.pop_back();
    }
  }
  if (got < need) {
    parts.push_back({TotalBlocks, need - got});
    TotalBlocks += need - got;
  }
  blobFileHeader.FreePartCount = static_cast<int32_t>(freeParts.size());
  return parts;
}

void TBlobStore::WriteStoredBytes(const std::vector<BlobPart>& parts, const uint8_t* bytes,
                                  size_t count) {
  // Padding comes from this shared zero buffer in pieces of at most 4096 bytes.
  static constexpr uint8_t kZeros[4096] = {};
  EngineFile& file = *table_.blobDataFile;
  const int64_t blockSize = blobFileHeader.BlockSize;
  std::vector<IoPiece> pieces;
  size_t at = 0;
  for (const BlobPart& part : parts) {
    const int64_t position = part.FirstBlock * blockSize;
    const int64_t length = part.BlockCount * blockSize;
    // A part starting past INT32_MAX raises before anything is written.
    if (position > INT32_MAX)
      throw Exception("Error in TBrisaDataManager.koWriteBLOBValue - blob position out of range: " +
                      std::to_string(position) + ".");
    // The bytes, then zeros up to the end of the part's last block.
    const auto filled = static_cast<size_t>(std::min<int64_t>(length, count - at));
    pieces.clear();
    if (filled > 0) pieces.push_back({const_cast<uint8_t*>(bytes + at), filled});
    // The padding fills the rest of the part: count 1000 with block 512 and one part of 2 blocks
    // gives filled 1000 and 24 zero bytes.
    for (auto zeros = static_cast<size_t>(length) - filled; zeros > 0;) {
      const size_t piece = std::min(zeros, sizeof kZeros);
      pieces.push_back({const_cast<uint8_t*>(kZeros), piece});
      zeros -= piece;
    }
    const int64_t written = file.WriteAt(position, pieces);
    // A short write raises; the caller's UndoOnFailure then puts the blocks in releasedParts.
    if (written != length)
      throw Exception(
          "Error in TBrisaDataManager.koWriteBLOBValue - error writing data to blob file, xx = " +
          std::to_string(written) + ", bc = " + std::to_string(length));
    at += filled;
  }
}

void TBlobStore::WriteBLOBValue(TStream& stream, int32_t fieldNo, int32_t recNo) {
  if (blobFileHeader.RecordCount == 0) return;
  const std::string error = "Error in TBrisaDataManager.koWriteBLOBValue - ";
  BlobHeader& header = HeaderOf(fieldNo, recNo, "WriteBLOBValue");
  // An empty stream deletes the value instead of storing one.
  if (stream.Size() == 0) {
    DeleteBLOBValue(fieldNo, recNo);
    return;
  }
  // Sizes are stored as int32, and this bound keeps the size plus one block below INT32_MAX.
  if (stream.Size() > std::numeric_limits<int32_t>::max() - blobFileHeader.BlockSize)
    throw Exception(error + "value too large.");
  // A graphic's 8-byte header is not stored: the bitmap after it is.
  const int64_t skip = IsStreamGraphic(stream) ? 8 : 0;
  const int64_t blockSize = blobFileHeader.BlockSize;
  const auto plainSize = static_cast<size_t>(stream.Size() - skip);
  const bool encrypted = table_.Encrypted();
  if (encrypted && table_.Password.empty()) throw Exception(error + "no password specified.");
  // A value held in memory is read where it lies; another stream is read
  // into the working room first.
  const uint8_t* plain = nullptr;
  bool inOurRoom = false;
  // A memory stream's bytes are used in place, starting after the skipped graphic header.
  if (const auto* memory = dynamic_cast<const TMemoryStream*>(&stream)) {
    plain = reinterpret_cast<const uint8_t*>(memory->Memory()) + skip;
  } else {
    uint8_t* copy = scratch_.Room(plainSize);
    stream.SetPosition(skip);
    stream.ReadBuffer(copy, static_cast<int64_t>(plainSize));
    plain = copy;
    inOurRoom = true;
  }
  std::string crc;
  try {
    // The CRC covers the plain bytes, before compression and enciphering, so ReadBLOBValue checks
    // what it finally hands back.
    crc = CrcText(plain, plainSize);
  } catch (const std::exception&) {
    throw Exception(error + "crc calc error");
  }
  // The bytes to store: the plain value itself, or the packed one.
  const uint8_t* stored = plain;
  size_t storedSize = plainSize;
  const uint8_t mode = table_.tableHeader.BLOBCompression;
  if (mode != 0) {
    bool ok = false;
    try {
      // An exception from the codec is handled as a failed compression, so both end in the one
      // error that reports the sizes.
      ok = codec_.Compress(plain, plainSize, mode);
    } catch (const std::exception&) {
      ok = false;
    }
    if (!ok)
      throw Exception(error + "koCompress compressing error! mode = " + std::to_string(mode) +
                      ", tSize = " + std::to_string(plainSize) +
                      ", hSize = " + std::to_string(codec_.Output().size()));
    stored = codec_.Output().data();
    storedSize = codec_.Output().size();
    // The packed bytes live in codec_, so they can be enciphered in place.
    inOurRoom = true;
  }
  if (encrypted) {
    // The caller's bytes are enciphered into the working room, ours in place.
    uint8_t* enciphered = inOurRoom ? const_cast<uint8_t*>(stored) : scratch_.Room(storedSize);
    try {
      TCipher_Rijndael(table_.Password).EncryptBuffer(stored, enciphered, storedSize);
    } catch (const std::exception&) {
      throw Exception(error + "decoding error.");
    }
    stored = enciphered;
  }

  // The block count is storedSize rounded up: 1300 bytes in 512-byte blocks need 3.
  std::vector<BlobPart> parts = TakeBlocks(
      static_cast<int32_t>((static_cast<int64_t>(storedSize) + blockSize - 1) / blockSize));
  {
    // Blocks of a value that failed to reach the file are free again once
    // the index is saved, as a replaced value's are.
    UndoOnFailure giveBack(
        [&] { releasedParts.insert(releasedParts.end(), parts.begin(), parts.end()); });
    WriteStoredBytes(parts, stored, storedSize);
  }
  TrimBuffers();
  // The header changes only after the write succeeded, so on an error the old value and its blocks
  // stay as they were.
  header.StoredSize = static_cast<int32_t>(storedSize);
  header.PlainSize = static_cast<int32_t>(plainSize);
  header.Crc = crc;
  // The old value's blocks are not lost: they are free once the index is saved.
  releasedParts.insert(releasedParts.end(), header.Parts.begin(), header.Parts.end());
  header.Parts = std::move(parts);
  header.PartCount = static_cast<int32_t>(header.Parts.size());
}

void TBlobStore::DeleteBLOBValue(int32_t fieldNo, int32_t recNo) {
  // Deleting frees nothing yet: the blocks wait in releasedParts until the index is saved.
  if (blobFileHeader.RecordCount <= 0) return;
  BlobHeader& header = HeaderOf(fieldNo, recNo, "DeleteBLOBValue");
  if (header.PartCount <= 0) return;
  releasedParts.insert(releasedParts.end(), header.Parts.begin(), header.Parts.end());
  header.PartCount = header.StoredSize = header.PlainSize = 0;
  header.Parts.clear();
}

void TBlobStore::koAddBLOBRecord() {
  // blobMap and RecordCount must agree before a slot is added.
  if (static_cast<int32_t>(blobMap.size()) != blobFileHeader.RecordCount)
    throw Exception(
        "TBrisaDataManager.koAddBLOBRecord - blobMap.ItemCount <> blobFileHeader.RecordCount");
  // The new record's headers go at the end of headers, after any left behind by deleted records.
  blobMap.push_back(static_cast<int32_t>(headers.size()));
  headers.resize(headers.size() + static_cast<size_t>(blobFileHeader.BlobFieldCount));
  ++blobFileHeader.RecordCount;
}

void TBlobStore::koDeleteBLOBRecord(int32_t recNo) {
  if (blobFileHeader.RecordCount <= 0) return;
  for (int32_t f = 0; f < static_cast<int32_t>(table_.fieldHeaders.size()); ++f) {
    if (!IsBlobType(table_.fieldHeaders[static_cast<size_t>(f)].FieldType)) continue;
    // Each blob value of the record is released before its slot goes.
    if (HeaderOf(f, recNo, "DeleteBLOBValue").StoredSize > 0) DeleteBLOBValue(f, recNo);
  }
  // The last slot moves into recNo's place. With 4 records, deleting record 1 makes slot 1 point
  // to the headers of the former record 3. The headers of the deleted record stay in headers but
  // are no longer reached.
  blobMap[static_cast<size_t>(recNo)] = blobMap.back();
  blobMap.pop_back();
  --blobFileHeader.RecordCount;
}

}  // namespace quillo
