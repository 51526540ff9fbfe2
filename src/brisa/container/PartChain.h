#pragma once
// PartChain: the container stream, one logical byte stream laid over a
// chain of part files.
//
// Every part file begins with a part header (PartHeader.h) naming the next part
// file, which lives in the same directory. The first part file may be a host
// file with other bytes in front of its part header; the header's position in
// it is the base offset, and stream position 0 is the byte right after it.
// Part 0 carries PartDataSize - BaseOffset stream bytes, every later part
// PartDataSize; every full part file (host bytes included) is exactly PartSize
// bytes long. The parts may be held in memory (in-memory mode): they are then
// copied from disk on opening and nothing is ever written back.
//
// Opening checks every stored value before use: a missing or damaged part
// header, a part size below the minimum, a part file shorter than its header
// or longer than its part size, a next-part name that is not a plain file name
// and a chain that loops all make the open fail (FailureReason says why).
// Creating replaces only the parts of an existing container, or an empty file:
// any other file at that name is left alone and the creation fails.
//
// Not thread-safe: the layers above serialise access.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "base/os/Env.h"
#include "brisa/container/EngineFile.h"

namespace quillo {

class PartChain {
 public:
  // partSize is the largest length of one part file, its header included; -1
  // asks the volume (MaxPartSizeForVolume), and an answer of 0 or less becomes
  // 2,147,483,647. Raises when it leaves fewer than 100 stream bytes per part.
  PartChain(std::string fileName, bool readOnly, bool exclusive, bool inMemory, int64_t partSize,
            Env& env = Env::Default());
  ~PartChain();
  PartChain(const PartChain&) = delete;
  PartChain& operator=(const PartChain&) = delete;

  // Creates a new container (create) or opens the existing chain; with force an
  // open also succeeds with the parts read before the chain broke. False on failure.
  bool Open(bool create, bool force);
  // Closes and frees the parts; in-memory parts and Size stay for a later Open.
  void Close();

  int64_t Read(void* buffer, int64_t count);
  void ReadBuffer(void* buffer, int64_t count);
  // Reads the stream from position on into the pieces, filling each before the
  // next, with one positioned read per part file touched; Position is neither
  // used nor moved. Returns the bytes read; raises as seeking to position and
  // reading there would (a position below 0 or beyond Size).
  int64_t ReadAt(int64_t position, std::span<const IoPiece> pieces);
  // Writes the pieces' bytes one after another from position on, as ReadAt
  // reads; a write that ends beyond Size grows the stream as Write does.
  // Returns the bytes written; Position is kept.
  int64_t WriteAt(int64_t position, std::span<const IoPiece> pieces);
  // Writing past Size first extends the stream to Position.
  int64_t Write(const void* buffer, int64_t count);
  void WriteBuffer(const void* buffer, int64_t count);
  // Returns the new Position; a position below 0 raises.
  int64_t Seek(SeekOrigin origin, int64_t offset);
  int64_t Position() const { return position_; }
  void SetPosition(int64_t position) { Seek(SeekOrigin::Beginning, position); }
  int64_t Size() const { return size_; }
  // Grows or shrinks the stream, adding or deleting part files; Position := size.
  void SetSize(int64_t size);
  void FlushAll();
  // Drops the last part (deleting its file unless in memory) and clears the new
  // last part's link. Raises when there is at most one part.
  void DeleteLastPartFile();

  struct PartLocation {
    size_t Index;          // which part
    int64_t Offset;        // stream bytes before it within that part
    int64_t FilePosition;  // byte position in the part file
  };
  // Where stream position (0 or more) lies.
  PartLocation LocatePart(int64_t position) const;

  const std::string& FileName() const { return fileName_; }
  bool ReadOnly() const { return readOnly_; }
  bool Exclusive() const { return exclusive_; }
  bool InMemory() const { return inMemory_; }
  bool IsOpen() const { return isOpen_; }
  int64_t PartSize() const { return partSize_; }
  int64_t PartDataSize() const { return partDataSize_; }
  int64_t BaseOffset() const { return baseOffset_; }
  const std::vector<std::unique_ptr<EngineFile>>& Parts() const { return parts_; }
  // Why the last Open or part creation failed; empty after success.
  const std::string& FailureReason() const { return failureReason_; }

 private:
  bool InternalOpen(const std::string& fileName, bool create, bool force);
  bool OpenPartFiles(const std::string& fileName);
  bool OpenExistingPart(EngineFile& part);
  bool AddPartFile();
  bool DeleteAllPartFiles();
  std::unique_ptr<EngineFile> NewPart(const std::string& path) const;
  bool NameTaken(const std::string& path) const;
  int64_t HeaderPosition(size_t index) const { return index == 0 ? baseOffset_ : 0; }
  bool WritePartHeader(EngineFile& part, size_t index, const std::string& nextPartName);
  bool Fail(std::string reason);
  // Splits the pieces at part-file boundaries and hands each part file its
  // share with transfer(part, filePosition, share), which returns the bytes moved.
  template <class Transfer>
  int64_t AcrossParts(int64_t position, std::span<const IoPiece> pieces, Transfer transfer);

  Env& env_;
  std::string fileName_;
  bool exclusive_;
  bool readOnly_;
  bool inMemory_;
  int64_t position_ = 0;
  int64_t size_ = 0;
  int64_t partSize_;
  int64_t partDataSize_;
  std::vector<std::unique_ptr<EngineFile>> parts_;
  bool isOpen_ = false;
  int64_t baseOffset_ = 0;
  std::string failureReason_;
};

}  // namespace quillo
