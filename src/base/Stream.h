#pragma once
// TStream: a byte stream with a position. Read and Write move as many bytes as
// they can and return the count; ReadBuffer and WriteBuffer insist on the whole
// count and raise EReadError / EWriteError otherwise. Not thread-safe.

#include <cstdint>

#include "base/TObject.h"

namespace quillo {

enum class SeekOrigin { Beginning, Current, End };

class TStream : public TObject {
 public:
  // Copies up to count bytes into buffer; returns the number copied (0 at the end).
  virtual int64_t Read(void* buffer, int64_t count) = 0;
  // Writes up to count bytes; returns the number written.
  virtual int64_t Write(const void* buffer, int64_t count) = 0;
  // Moves the position; returns the new position.
  virtual int64_t Seek(int64_t offset, SeekOrigin origin) = 0;
  virtual void SetSize(int64_t size) = 0;
  virtual int64_t Size();

  int64_t Position() { return Seek(0, SeekOrigin::Current); }
  void SetPosition(int64_t position) { Seek(position, SeekOrigin::Beginning); }

  void ReadBuffer(void* buffer, int64_t count);
  void WriteBuffer(const void* buffer, int64_t count);
  // Copies count bytes from source's position; a count of 0 copies the whole
  // source from its start. Returns the number of bytes copied.
  int64_t CopyFrom(TStream& source, int64_t count);
};

}  // namespace quillo
