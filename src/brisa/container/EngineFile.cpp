/*
 * Supplies the shared behaviour of every EngineFile from the virtual calls each kind provides:
 * Seek, Read, WriteBytes, Resize, OpenAsFlagged and Release. Positional piece I/O, whole-buffer
 * reads and writes, copies and in-place replacement are all built from seeking and sequential
 * reads and writes. Open chooses the read-only fallback by role, and flag changes reopen through
 * Open. Every open and content change takes a fresh stamp from one process-wide counter.
 */
#include "brisa/container/EngineFile.h"

#include <algorithm>
#include <atomic>
#include <vector>

#include "base/Exception.h"
#include "base/StrUtils.h"

namespace quillo {

namespace {

// The class name that the error texts of each role have always carried.
const char* StreamName(FileRole role) {
  return role == FileRole::Part ? "TBSFSAbstractFile" : "TAbstractFile";
}

// Moves the pieces one after another from position on with move (a read or
// a write at the file's position), the file's position kept. Returns the
// bytes moved: fewer than the pieces hold once a move falls short.
template <typename Move>
int64_t PiecesAt(EngineFile& file, int64_t position, std::span<const IoPiece> pieces, Move move) {
  const int64_t kept = file.Position();
  int64_t done = 0;
  // A position that Seek cannot reach exactly moves nothing, so the result is 0.
  if (position >= 0 && file.Seek(position, SeekOrigin::Beginning) == position) {
    for (const IoPiece& piece : pieces) {
      const auto size = static_cast<int64_t>(piece.Size);
      const int64_t moved = size > 0 ? move(piece.Data, size) : 0;
      done += moved;
      if (moved < size) break;
    }
  }
  file.SetPosition(kept);
  return done;
}

}  // namespace

void EngineFile::SetExclusive(bool exclusive) {
  if (exclusive == exclusive_) return;
  exclusive_ = exclusive;
  if (IsOpen()) Reopen();
}

void EngineFile::SetReadOnly(bool readOnly) {
  if (readOnly == readOnly_) return;
  readOnly_ = readOnly;
  if (IsOpen()) Reopen();
}

int64_t EngineFile::Size() {
  const int64_t position = Position();
  const int64_t size = Seek(0, SeekOrigin::End);
  SetPosition(position);
  return size;
}

// One counter serves every file in the process, so no two changes anywhere share a stamp; the
// first stamp handed out is 1.
uint64_t EngineFile::NewStamp() {
  static std::atomic<uint64_t> last{0};
  return ++last;
}

bool EngineFile::Open(bool create) {
  Change();
  openError_.clear();
  // A table file that is neither being created nor read-only gets two tries: read-write, then
  // read-only with the flag left set. If both fail the flag goes back to false, so a later Open
  // tries writing again.
  if (create || readOnly_ || role_ == FileRole::Part) return OpenAsFlagged(create);
  if (OpenAsFlagged(false)) return true;
  readOnly_ = true;
  if (OpenAsFlagged(false)) return true;
  readOnly_ = false;
  return false;
}

void EngineFile::Reopen() {
  // The position must be read before Release, since Seek needs the open handle.
  const int64_t position = Position();
  Release();
  if (Open(false)) {
    SetPosition(position);
    return;
  }
  if (role_ == FileRole::Table) throw Exception("Cannot open file " + DoubleQuoted(Path()));
}

int64_t EngineFile::ReadAt(int64_t position, std::span<const IoPiece> pieces) {
  return PiecesAt(*this, position, pieces, [this](void* data, int64_t n) { return Read(data, n); });
}

int64_t EngineFile::WriteBytesAt(int64_t position, std::span<const IoPiece> pieces) {
  return PiecesAt(*this, position, pieces,
                  [this](void* data, int64_t n) { return Write(data, n); });
}

void EngineFile::ReplaceBytes(const void* buffer, int64_t count) {
  // Writing from 0 and then setting the size cuts any old tail: a 100-byte file replaced by 40
  // bytes ends at 40 bytes, with the position at 40.
  SetPosition(0);
  WriteBuffer(buffer, count);
  SetSize(count);
}

void EngineFile::ReadBuffer(void* buffer, int64_t count) {
  if (count != 0 && Read(buffer, count) != count) {
    const std::string why = ReadFailure();
    throw Exception(std::string(StreamName(role_)) + ".ReadBuffer - Stream read error" +
                    (why.empty() ? "" : " (" + why + ")"));
  }
}

void EngineFile::WriteBuffer(const void* buffer, int64_t count) {
  if (count != 0 && Write(buffer, count) != count)
    throw Exception(std::string(StreamName(role_)) + ".WriteBuffer - Stream write error");
}

int64_t EngineFile::CopyFrom(EngineFile& source, int64_t count) {
  // Copies through one buffer of at most kPiece bytes: 150000 bytes go as 61440, 61440 and 27120.
  // Any short read or write raises, so a returned count was copied in full.
  constexpr int64_t kPiece = 61440;
  if (count == 0) {
    source.SetPosition(0);
    // Size seeks to the end and back, so the copy still starts at 0.
    count = source.Size();
  }
  if (count <= 0) return 0;
  std::vector<char> piece(static_cast<size_t>(std::min(count, kPiece)));
  for (int64_t left = count; left > 0;) {
    const int64_t n = std::min(left, kPiece);
    source.ReadBuffer(piece.data(), n);
    WriteBuffer(piece.data(), n);
    left -= n;
  }
  return count;
}

}  // namespace quillo
