#pragma once
// PartFile: one physical file of a container (a part file), on disk or
// in memory. Positions and sizes are 64-bit. Not thread-safe.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "base/Stream.h"
#include "base/TObject.h"
#include "base/os/Env.h"

namespace quillo {

class PartFile : public TObject {
 public:
  PartFile(std::string fileName, bool readOnly, bool exclusive);

  const std::string& FileName() const { return fileName_; }
  bool Exclusive() const { return exclusive_; }
  bool ReadOnly() const { return readOnly_; }
  // Open without sharing at all / for reading only. Here the flags are only stored.
  virtual void SetExclusive(bool exclusive) { exclusive_ = exclusive; }
  virtual void SetReadOnly(bool readOnly) { readOnly_ = readOnly; }

  virtual int64_t Position() { return Seek(SeekOrigin::Current, 0); }
  virtual void SetPosition(int64_t position) { Seek(SeekOrigin::Beginning, position); }
  // The file length, learnt by seeking to the end and back.
  virtual int64_t Size();
  virtual void SetSize(int64_t size) = 0;

  virtual bool IsOpen() const = 0;
  virtual void Close() = 0;
  virtual void Flush() = 0;
  // Opens the file, creating or truncating it when create is set; false on failure.
  virtual bool Open(bool create) = 0;
  virtual int64_t Read(void* buffer, int64_t count) = 0;
  // Returns the new position, or -1 when the position cannot be set.
  virtual int64_t Seek(SeekOrigin origin, int64_t offset) = 0;
  virtual int64_t Write(const void* buffer, int64_t count) = 0;
  // Reads the bytes from position (0 or more) on into the pieces, filling each
  // before the next, without using or moving Position. Returns the bytes read:
  // fewer than the pieces hold only at the end of the file or on an error.
  virtual int64_t ReadAt(int64_t position, std::span<const IoPiece> pieces) = 0;
  // Writes the pieces' bytes one after another from position (0 or more) on,
  // without using or moving Position; the pieces' memory is only read.
  // Returns the bytes written.
  virtual int64_t WriteAt(int64_t position, std::span<const IoPiece> pieces) = 0;

  // Why the last Open failed, for messages; empty when it did not.
  const std::string& OpenError() const { return openError_; }

  void ReadBuffer(void* buffer, int64_t count);
  void WriteBuffer(const void* buffer, int64_t count);
  // Copies count bytes from source's position; a count of 0 copies the whole
  // source from its start. Returns the count copied.
  int64_t CopyFrom(PartFile& source, int64_t count);

 protected:
  std::string openError_;

 private:
  std::string fileName_;
  bool readOnly_;
  bool exclusive_;
};

}  // namespace quillo
