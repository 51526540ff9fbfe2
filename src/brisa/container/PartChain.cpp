/*
 * Lays one logical byte stream over a chain of part files, each beginning with a part header that
 * names the next. Opening walks the chain from the given file, checks each header and length,
 * adopts the first part's part size and sums the parts' data bytes into size_; creating deletes an
 * existing chain's parts and starts over with one part. LocatePart turns a stream position into a
 * part index and file position from partDataSize_ and baseOffset_, and Read, Write, ReadAt,
 * WriteAt and SetSize all go through it. Write and SetSize add parts with AddPartFile, which links
 * the new name into the previous part's header, and SetSize also deletes trailing parts; position_
 * and size_ are the state they share.
 */
#include "brisa/container/PartChain.h"

#include <algorithm>
#include <set>

#include "base/PathNames.h"
#include "base/Exception.h"
#include "base/StrUtils.h"
#include "brisa/container/ContainerLocation.h"
#include "brisa/container/DiskFile.h"
#include "brisa/container/MemoryFile.h"
#include "brisa/container/PartHeader.h"
#include "brisa/container/VolumeLimits.h"

namespace quillo {

namespace {

// Used when no part size is given and the volume reports none above 0.
constexpr int64_t kFallbackPartSize = 2147483647;

// "dir/name" splits into "dir/" and "name"; a bare name has no directory.
std::string DirectoryOf(const std::string& path) {
  return path.substr(0, path.size() - PathFileName(path).size());
}
std::string NameOf(const std::string& path) {
  return PathFileName(path);
}

// Only -1 asks the volume; any other value passes through unchanged to the constructor's minimum
// check.
int64_t ChosenPartSize(const std::string& fileName, int64_t partSize, Env& env) {
  if (partSize != -1) return partSize;
  const int64_t answer = MaxPartSizeForVolume(fileName, env);
  return answer > 0 ? answer : kFallbackPartSize;
}

}  // namespace

PartChain::PartChain(std::string fileName, bool readOnly, bool exclusive, bool inMemory,
                     int64_t partSize, Env& env)
    : env_(env),
      fileName_(std::move(fileName)),
      exclusive_(exclusive),
      readOnly_(readOnly),
      inMemory_(inMemory),
      partSize_(ChosenPartSize(fileName_, partSize, env)),
      partDataSize_(partSize_ - kPartHeaderSize) {
  // The check runs on the chosen size, so a volume answer or the fallback is held to the same
  // minimum as a caller's value.
  if (partSize_ < kMinPartSize)
    throw Exception("File part size is too small. Minimal part size is " +
                    std::to_string(kMinPartSize));
}

PartChain::~PartChain() {
  // Clearing inMemory_ first makes Close free the parts and reset size_ even for an in-memory
  // chain, which Close would otherwise keep.
  inMemory_ = false;
  Close();
}

bool PartChain::Open(bool create, bool force) {
  return InternalOpen(fileName_, create, force);
}

void PartChain::Close() {
  // In memory, the parts and size_ stay so that a later plain Open reuses them without reading the
  // disk again.
  if (!inMemory_) {
    parts_.clear();
    size_ = 0;
  }
  position_ = 0;
  isOpen_ = false;
}

bool PartChain::Fail(std::string reason) {
  failureReason_ = std::move(reason);
  return false;
}

bool PartChain::InternalOpen(const std::string& fileName, bool create, bool force) {
  if (isOpen_) throw Exception("TBSFSHugeFile.InternalOpen - File is already open.");
  failureReason_.clear();
  bool result = true;
  // Skipped only for a plain open of an in-memory chain that still holds its parts: they are
  // reused as they stand and size_ is kept.
  if (!(inMemory_ && !parts_.empty() && !create)) {
    // An in-memory chain that still holds parts and is asked to create reaches this and raises.
    if (!parts_.empty()) throw Exception("TBSFSHugeFile.InternalOpen - File was not closed.");
    baseOffset_ = 0;
    if (create) {
      result = DeleteAllPartFiles() && AddPartFile();
      size_ = 0;
    } else {
      // With force, the parts opened before the chain broke are kept, but at least one part is
      // still required.
      result = (OpenPartFiles(fileName) || force) && !parts_.empty();
      if (result) {
        // Part 0's length counts its host bytes and header, so baseOffset_ is taken off once.
        // Example: base 1000, part 0 of length L gives L minus the header minus 1000 stream bytes.
        size_ = -baseOffset_;
        for (const auto& part : parts_) size_ += part->Size() - kPartHeaderSize;
      }
    }
    // A failed open keeps nothing, so that it can simply be tried again.
    if (!result) parts_.clear();
  }
  position_ = 0;
  isOpen_ = result;
  return result;
}

std::unique_ptr<EngineFile> PartChain::NewPart(const std::string& path) const {
  if (!inMemory_)
    return std::make_unique<DiskFile>(
        path, DiskFileOptions{.readOnly = readOnly_, .exclusive = exclusive_, .env = &env_});
  // In memory the parts are MemoryFile objects carrying the same read-only and exclusive flags.
  auto part = std::make_unique<MemoryFile>(path, FileRole::Part);
  part->SetReadOnly(readOnly_);
  part->SetExclusive(exclusive_);
  return part;
}

bool PartChain::OpenExistingPart(EngineFile& part) {
  const auto failed = [&](const EngineFile& file) {
    return Fail("cannot open part file " + DoubleQuoted(file.FileName()) + ": " + file.OpenError());
  };
  // The failed lambda records the reason and returns false, so each `||` yields false on failure.
  if (!inMemory_) return part.Open(false) || failed(part);
  // In memory the part is a copy of the disk file, read without holding it.
  DiskFile source(part.FileName(), {.readOnly = true, .env = &env_});
  if (!source.Open(false)) return failed(source);
  // The in-memory part is created empty and then filled from the disk copy.
  part.Open(true);
  part.CopyFrom(source, source.Size());
  part.SetPosition(0);
  return true;
}

bool PartChain::OpenPartFiles(const std::string& fileName) {
  const std::string directory = DirectoryOf(fileName);
  std::string name = NameOf(fileName);
  std::set<std::string> seen;
  for (;;) {
    const std::string path = directory + name;
    // Names, not paths, are compared: every part lives in the same directory, so a repeated name
    // means the chain loops.
    if (!seen.insert(name).second)
      return Fail("the part chain loops back to " + DoubleQuoted(path));
    auto part = NewPart(path);
    if (!OpenExistingPart(*part)) return false;
    const size_t index = parts_.size();
    // Only the first part may be a host file; when no container start is found the header is taken
    // to sit at byte 0.
    if (index == 0) baseOffset_ = FindContainerStart(*part).value_or(0);

    const int64_t length = part->Size();
    const int64_t headerAt = HeaderPosition(index);
    char bytes[kPartHeaderSize];
    // The length is checked first so that a short file is never read past its end.
    if (length - headerAt < kPartHeaderSize ||
        part->Seek(headerAt, SeekOrigin::Beginning) != headerAt ||
        part->Read(bytes, kPartHeaderSize) != kPartHeaderSize)
      return Fail("part file " + DoubleQuoted(path) + " is shorter than its part header");
    TPartHeader header;
    if (std::string problem = header.Decode(bytes); !problem.empty())
      return Fail("part file " + DoubleQuoted(path) + ": " + problem);
    // The first part's header sets the part size of the whole chain.
    const int64_t partSize = index == 0 ? header.PartSize : partSize_;
    // This keeps at least one stream byte in part 0 after the host bytes and header.
    if (index == 0 && baseOffset_ >= partSize - kPartHeaderSize)
      return Fail("part file " + DoubleQuoted(path) +
                  " holds more bytes in front of its part header than a part can");
    if (length > partSize)
      return Fail("part file " + DoubleQuoted(path) + " is longer than its part size " +
                  std::to_string(partSize));
    if (index == 0) {
      partSize_ = partSize;
      partDataSize_ = partSize - kPartHeaderSize;
    }
    parts_.push_back(std::move(part));
    if (header.NextPartName.empty()) return true;
    // Only the last part may be shorter than the part size; LocatePart assumes every earlier part
    // holds exactly partDataSize_ bytes.
    if (length < partSize_)
      return Fail("part file " + DoubleQuoted(path) +
                  " is shorter than its part size but names a next part");
    name = header.NextPartName;
  }
}

bool PartChain::NameTaken(const std::string& path) const {
  // Anything at all, a dangling link included, takes the name.
  return env_.Exists(path) || std::any_of(parts_.begin(), parts_.end(), [&](const auto& part) {
           return part->FileName() == path;
         });
}

// Part 0's header is written after its host bytes; the part's own position is restored afterwards.
bool PartChain::WritePartHeader(EngineFile& part, size_t index, const std::string& nextPartName) {
  char bytes[kPartHeaderSize];
  TPartHeader{partSize_, nextPartName}.Encode(bytes);
  const int64_t remembered = part.Position();
  const int64_t headerAt = HeaderPosition(index);
  const bool written = part.Seek(headerAt, SeekOrigin::Beginning) == headerAt &&
                       part.Write(bytes, kPartHeaderSize) == kPartHeaderSize;
  part.SetPosition(remembered);
  return written;
}

bool PartChain::AddPartFile() {
  const size_t index = parts_.size();
  // The first part is the file itself; a later one takes the first free numbered name.
  std::string path = fileName_;
  if (index > 0) {
    // Numbering starts at the part's index. Example: the fourth part of "c.dat" tries "c.dat3",
    // then "c.dat4" and so on until a name is free.
    size_t k = index;
    while (NameTaken(fileName_ + std::to_string(k))) ++k;
    path = fileName_ + std::to_string(k);
  }
  const std::string name = NameOf(path);
  // The name is stored in the previous part's header, which limits its length.
  if (name.size() > kMaxPartNameLength)
    return Fail("part file name " + DoubleQuoted(name) + " is too long for a part header");
  auto part = NewPart(path);
  if (!part->Open(true))
    return Fail("cannot create part file " + DoubleQuoted(path) + ": " + part->OpenError());
  if (!WritePartHeader(*part, index, "")) {
    // The part is closed before its file is removed, so no half-written part stays behind.
    part.reset();
    if (!inMemory_) env_.Remove(path);
    return Fail("cannot write the part header of " + DoubleQuoted(path));
  }
  // A new part's position is left just after its header, where its stream data begins.
  part->SetPosition(kPartHeaderSize + HeaderPosition(index));
  parts_.push_back(std::move(part));
  // The previous part's header is given the new name only after the new part's own header is
  // written.
  if (index > 0 && !WritePartHeader(*parts_[index - 1], index - 1, name))
    return Fail("cannot link part file " + DoubleQuoted(path) + " to the one before it");
  return true;
}

bool PartChain::DeleteAllPartFiles() {
  // In memory there is nothing on disk to delete.
  if (inMemory_) {
    parts_.clear();
    size_ = 0;
    return true;
  }
  const std::string directory = DirectoryOf(fileName_);
  std::string name = NameOf(fileName_);
  std::set<std::string> seen;
  for (bool first = true;; first = false) {
    const std::string path = directory + name;
    // The walk ends at the first name that is not a regular file or that was already seen.
    if (env_.Kind(path) != PathKind::File || !seen.insert(name).second) return true;
    DiskFile file(path, {.readOnly = readOnly_, .exclusive = exclusive_, .env = &env_});
    if (!file.Open(false))
      return Fail("cannot replace " + DoubleQuoted(path) + ": " + file.OpenError());
    const int64_t length = file.Size();
    if (first && length == 0) return true;  // an empty file is simply reused
    char bytes[kPartHeaderSize];
    const bool isPart = length >= kPartHeaderSize &&
                        file.Read(bytes, kPartHeaderSize) == kPartHeaderSize &&
                        HasPartMagic({bytes, kPartHeaderSize});
    // Only files that are parts of a container are ours to delete; a foreign
    // file named as a next part ends the walk and is kept.
    if (!isPart)
      return first ? Fail(DoubleQuoted(path) + " is not a container part file; it is left as it is")
                   : true;
    // The header bytes were read before deletion, so the next name can still be decoded after the
    // file is gone.
    if (const OsStatus removed = env_.Remove(path); !removed.Ok())
      return Fail("cannot delete part file " + DoubleQuoted(path) + ": " + removed.Text());
    TPartHeader header;
    // A header that does not decode ends the walk once its own file is deleted.
    if (!header.Decode(bytes).empty() || header.NextPartName.empty()) return true;
    name = header.NextPartName;
  }
}

void PartChain::DeleteLastPartFile() {
  // At least one part always remains.
  if (parts_.size() <= 1) throw Exception("TBSFSHugeFile.DeleteLastPartFile - No parts to delete.");
  const std::string path = parts_.back()->FileName();
  parts_.pop_back();
  if (!inMemory_) env_.Remove(path);
  WritePartHeader(*parts_.back(), parts_.size() - 1, "");
}

// Example with partDataSize_ 1000, base 200 and header size H: position 900 gives q 1100, index 1,
// offset 100, file position 100+H; position 500 gives index 0, offset 500, file position
// 500+H+200.
PartChain::PartLocation PartChain::LocatePart(int64_t position) const {
  // Both terms are below 2^63, so the unsigned sum cannot overflow.
  const uint64_t q = static_cast<uint64_t>(position) + static_cast<uint64_t>(baseOffset_);
  const uint64_t perPart = static_cast<uint64_t>(partDataSize_);
  const uint64_t index = q / perPart;
  const int64_t offset = static_cast<int64_t>(q - index * perPart) - (index == 0 ? baseOffset_ : 0);
  return {static_cast<size_t>(index), offset,
          offset + kPartHeaderSize + (index == 0 ? baseOffset_ : 0)};
}

int64_t PartChain::Seek(SeekOrigin origin, int64_t offset) {
  const int64_t base = origin == SeekOrigin::Beginning ? 0
                       : origin == SeekOrigin::Current ? position_
                                                       : size_;
  int64_t target = 0;
  // An overflowing sum is clamped: a negative overflow becomes -1 and raises, a positive one
  // becomes INT64_MAX.
  if (__builtin_add_overflow(base, offset, &target)) target = offset < 0 ? -1 : INT64_MAX;
  if (target < 0) throw Exception("TBSFSHugeFile.Seek - Offset < 0 from file beginning.");
  position_ = target;
  return position_;
}

int64_t PartChain::Read(void* buffer, int64_t count) {
  // A position exactly at size_ is allowed and reads nothing.
  if (position_ > size_) throw Exception("TBSFSHugeFile.Read - Stream read error.");
  auto* out = static_cast<char*>(buffer);
  int64_t done = 0;
  while (done < count) {
    const PartLocation at = LocatePart(position_);
    if (at.Index >= parts_.size()) break;
    EngineFile& part = *parts_[at.Index];
    // Each call stays within one part file, because partSize_ - FilePosition is the room left in
    // it, host bytes included; the loop then moves to the next part.
    const int64_t wanted = std::min(partSize_ - at.FilePosition, count - done);
    if (part.Seek(at.FilePosition, SeekOrigin::Beginning) != at.FilePosition) break;
    const int64_t got = part.Read(out + done, wanted);
    position_ += got;
    done += got;
    if (got < wanted) break;
  }
  return done;
}

template <class Transfer>
int64_t PartChain::AcrossParts(int64_t position, std::span<const IoPiece> pieces,
                               Transfer transfer) {
  // More than 128 pieces for one part file go in further passes, since LocatePart(position + done)
  // lands in the same part again.
  constexpr size_t kMaxPieces = 128;
  IoPiece share[kMaxPieces];  // what goes to one part file in one call
  int64_t done = 0;
  size_t next = 0;    // the first piece not yet done
  // A piece split at a part boundary resumes from this byte in the next part file.
  size_t partly = 0;  // bytes of it already done
  while (next < pieces.size()) {
    const PartLocation at = LocatePart(position + done);
    if (at.Index >= parts_.size()) break;
    // The pieces, or their parts, that this part file holds from here on.
    int64_t room = partSize_ - at.FilePosition;
    int64_t wanted = 0;
    size_t n = 0;
    while (next < pieces.size() && room > 0 && n < kMaxPieces) {
      const auto take = static_cast<size_t>(
          std::min<int64_t>(room, static_cast<int64_t>(pieces[next].Size - partly)));
      share[n++] = {static_cast<char*>(pieces[next].Data) + partly, take};
      wanted += static_cast<int64_t>(take);
      room -= static_cast<int64_t>(take);
      partly += take;
      if (partly == pieces[next].Size) {
        ++next;
        partly = 0;
      }
    }
    const int64_t moved = transfer(*parts_[at.Index], at.FilePosition, std::span(share, n));
    done += moved;
    // A short transfer ends the whole operation, so the count returned covers only contiguous
    // bytes.
    if (moved < wanted) break;
  }
  return done;
}

int64_t PartChain::ReadAt(int64_t position, std::span<const IoPiece> pieces) {
  // The same errors as seeking to position and reading there.
  if (position < 0) throw Exception("TBSFSHugeFile.Seek - Offset < 0 from file beginning.");
  if (position > size_) throw Exception("TBSFSHugeFile.Read - Stream read error.");
  return AcrossParts(position, pieces, [](EngineFile& part, int64_t at, auto share) {
    return part.ReadAt(at, share);
  });
}

int64_t PartChain::WriteAt(int64_t position, std::span<const IoPiece> pieces) {
  if (position < 0) throw Exception("TBSFSHugeFile.Seek - Offset < 0 from file beginning.");
  int64_t total = 0;
  for (const IoPiece& piece : pieces) total += static_cast<int64_t>(piece.Size);
  // A write wholly inside the current size goes straight to the part files; comparing with size_ -
  // position cannot overflow.
  if (position <= size_ && total <= size_ - position)
    return AcrossParts(position, pieces, [](EngineFile& part, int64_t at, auto share) {
      return part.WriteAt(at, share);
    });
  // Past the end the stream grows as Write grows it, part files included.
  const int64_t remembered = position_;
  position_ = position;
  int64_t done = 0;
  for (const IoPiece& piece : pieces) {
    const auto size = static_cast<int64_t>(piece.Size);
    const int64_t written = size > 0 ? Write(piece.Data, size) : 0;
    done += written;
    if (written < size) break;
  }
  position_ = remembered;
  return done;
}

void PartChain::ReadBuffer(void* buffer, int64_t count) {
  if (count != 0 && Read(buffer, count) != count)
    throw Exception("TBSFSHugeFile.ReadBuffer - Stream read error");
}

int64_t PartChain::Write(const void* buffer, int64_t count) {
  // With no parts open nothing is written.
  if (count <= 0 || parts_.empty()) return 0;
  if (position_ > size_) {
    const int64_t target = position_;
    // SetSize grows the parts to reach position_ and leaves position_ there.
    SetSize(target);
    if (position_ != target) return 0;
  }
  const auto* in = static_cast<const char*>(buffer);
  int64_t done = 0;
  while (done < count) {
    const PartLocation at = LocatePart(position_);
    // A position exactly one part past the end means the last part is full, so one new part is
    // added.
    if (at.Index == parts_.size() && !AddPartFile()) break;
    if (at.Index >= parts_.size()) break;
    EngineFile& part = *parts_[at.Index];
    const int64_t wanted = std::min(partSize_ - at.FilePosition, count - done);
    if (part.Seek(at.FilePosition, SeekOrigin::Beginning) != at.FilePosition) break;
    const int64_t written = part.Write(in + done, wanted);
    position_ += written;
    done += written;
    // size_ grows only by the bytes that actually landed.
    size_ = std::max(size_, position_);
    if (written < wanted) break;
  }
  return done;
}

void PartChain::WriteBuffer(const void* buffer, int64_t count) {
  if (count != 0 && Write(buffer, count) != count)
    throw Exception("TBSFSHugeFile.WriteBuffer - Stream write error");
}

void PartChain::SetSize(int64_t size) {
  if (size < 0) throw Exception("TBSFSHugeFile.SetSize - Size < 0.");
  if (parts_.empty()) throw Exception("TBSFSHugeFile.SetSize - File is not open.");
  // Example with partDataSize_ 1000 and base 0: size 2500 gives index 2, so parts after 2 are
  // deleted, earlier parts padded to full length and part 2 cut to 500 plus its header.
  if (size != size_) {
    const PartLocation at = LocatePart(size);
    while (parts_.size() - 1 > at.Index) DeleteLastPartFile();
    while (parts_.size() - 1 < at.Index) {
      // Each part before the target is filled to full length so that LocatePart's arithmetic holds
      // for it.
      parts_.back()->SetSize(partSize_);
      if (!AddPartFile()) throw Exception("TBSFSHugeFile.SetSize - " + failureReason_);
    }
    parts_[at.Index]->SetSize(at.FilePosition);
  }
  // Position moves to size even when the size is unchanged.
  size_ = size;
  position_ = size;
}

void PartChain::FlushAll() {
  for (const auto& part : parts_) part->Flush();
}

}  // namespace quillo
