/*
 * Implements a dataset kept entirely in memory as a vector of stored records, each a byte copy of
 * the record layout plus its blob values. The column values sit at fixed offsets, then comes a
 * four-byte id, then one null bit per column. The id is taken from lastAutoInc_ + 1 when a record
 * starts and serves as the bookmark. GetRecord, posting, deleting and bookmark lookups all find a
 * record by that id, because positions shift on delete. Blob edits go to per-column memory
 * streams, which are copied into the record on post. Whenever the current record changes they are
 * dropped and a generation count is bumped, so older blob streams refuse use.
 */
#include "MemoryDataSet.h"

#include <cstring>

#include "base/LittleEndian.h"
#include "brisa/dataset/DbErrors.h"

namespace quillo::test {

namespace {

// The bytes a column takes in the record, as StoredFieldSize gives for its type and size.
int32_t ColumnBytes(const Column& column) {
  return StoredFieldSize(column.Type, column.Size);
}

}  // namespace

// The value of one blob field of the current record, refused once the
// dataset has left that record.
class MemoryDataSet::BlobStream : public TStream {
 public:
  // Captures the dataset's blob generation, so the stream can tell when its value has been
  // dropped.
  BlobStream(MemoryDataSet& dataSet, TField& field, TBlobStreamMode mode, TMemoryStream* value)
      : dataSet_(dataSet),
        field_(field),
        mode_(mode),
        value_(value),
        generation_(dataSet.blobGeneration_) {
    // Opening for writing truncates the value and counts as a change, so destroying an unwritten
    // write stream marks the field null.
    if (mode == TBlobStreamMode::bmWrite) value_->SetSize(0), modified_ = true;
  }
  // A changed value updates the field's null bit (null when empty) and reports the change, unless
  // the record has moved on since the stream was made.
  ~BlobStream() override {
    if (!modified_ || generation_ != dataSet_.blobGeneration_) return;
    // Exceptions are swallowed because a destructor must not throw.
    try {
      dataSet_.SetNullBit(dataSet_.ActiveBuffer(), field_.FieldNo() - 1, value_->Size() == 0);
      dataSet_.FieldChanged(field_);
    } catch (...) {
    }
  }
  int64_t Read(void* buffer, int64_t count) override { return Value().Read(buffer, count); }
  int64_t Write(const void* buffer, int64_t count) override {
    // A read-mode stream refuses writes and resizes.
    if (mode_ == TBlobStreamMode::bmRead) throw EDatabaseError("Blob stream is read only");
    modified_ = true;
    return Value().Write(buffer, count);
  }
  int64_t Seek(int64_t offset, SeekOrigin origin) override { return Value().Seek(offset, origin); }
  void SetSize(int64_t size) override {
    if (mode_ == TBlobStreamMode::bmRead) throw EDatabaseError("Blob stream is read only");
    modified_ = true;
    Value().SetSize(size);
  }
  int64_t Size() override { return Value().Size(); }

 private:
  // Every access checks the generation first, because DropBlobs may have freed the memory stream.
  TMemoryStream& Value() {
    if (generation_ != dataSet_.blobGeneration_)
      throw EDatabaseError("Blob stream used after the record changed");
    return *value_;
  }

  MemoryDataSet& dataSet_;
  TField& field_;
  TBlobStreamMode mode_;
  TMemoryStream* value_;
  int generation_;
  bool modified_ = false;
};

// Offsets are running totals of column sizes: a 4-byte integer followed by a size-10 string puts
// the string at 4 and makes dataSize_ 15.
MemoryDataSet::MemoryDataSet(std::vector<Column> columns, std::string name)
    : columns_(std::move(columns)) {
  SetName(name);
  for (const Column& column : columns_) {
    offsets_.push_back(dataSize_);
    dataSize_ += ColumnBytes(column);
  }
  // After the data come the 4-byte id and a null bitmap of (columns + 7) / 8 bytes, so 9 columns
  // need 2 bytes.
  recordSize_ = dataSize_ + 4 + static_cast<int32_t>((columns_.size() + 7) / 8);
}

MemoryDataSet::~MemoryDataSet() {
  Close();
}

char* MemoryDataSet::AllocRecordBuffer() {
  // Buffers are zero-filled. The code below also uses bytes past recordSize_: the bookmark at +0,
  // the flag at +4 and calculated fields from +8.
  return new char[static_cast<size_t>(GetRecordSize())]();
}

void MemoryDataSet::FreeRecordBuffer(char*& buffer) {
  delete[] buffer;
  buffer = nullptr;
}

// The id sits right after the column data.
int32_t MemoryDataSet::AutoIncOf(const char* record) const {
  return LoadLE<int32_t>(record + dataSize_);
}

// Column i uses bit i % 8 of bitmap byte i / 8, so column 10 is bit 2 of the second byte.
bool MemoryDataSet::IsNullBit(const char* record, int index) const {
  return (static_cast<unsigned char>(record[dataSize_ + 4 + index / 8]) >> (index % 8)) & 1;
}

void MemoryDataSet::SetNullBit(char* record, int index, bool isNull) const {
  auto& bits = reinterpret_cast<unsigned char&>(record[dataSize_ + 4 + index / 8]);
  bits =
      static_cast<unsigned char>(isNull ? bits | (1 << (index % 8)) : bits & ~(1 << (index % 8)));
}

// A linear search by id; returns -1 when no stored record has the id, as for an unposted insert.
int MemoryDataSet::FindById(int32_t id) const {
  for (int i = 0; i < StoredCount(); ++i)
    if (AutoIncOf(records_[static_cast<size_t>(i)].bytes.data()) == id) return i;
  return -1;
}

void MemoryDataSet::InternalInitRecord(char* buffer) {
  std::memset(buffer, 0, static_cast<size_t>(recordSize_));
  // The bitmap is filled with ones, so every field of a new record starts null.
  std::memset(buffer + dataSize_ + 4, 0xFF, static_cast<size_t>(recordSize_ - dataSize_ - 4));
  // The id is assigned here, but lastAutoInc_ only moves on post, so a cancelled insert leaves the
  // same id for the next one.
  StoreLE<int32_t>(buffer + dataSize_, lastAutoInc_ + 1);
}

void MemoryDataSet::InternalOpen() {
  open_ = true;
  position_ = -1;
  InternalInitFieldDefs();
  OpenFields();
  // Bookmarks are the 4-byte record id.
  BookmarkSize = 4;
  // One blob slot per column; only blob columns use theirs.
  blobs_.resize(columns_.size());
}

// Records and lastAutoInc_ are kept on close, so reopening shows the same data.
void MemoryDataSet::InternalClose() {
  DropBlobs();
  open_ = false;
  position_ = -1;
}

void MemoryDataSet::InternalInitFieldDefs() {
  FieldDefs().Clear();
  for (const Column& column : columns_)
    FieldDefs().Add(column.Name, column.Type, column.Size, column.Required);
}

// Reads the next, prior or current record into buffer, skipping records the filter rejects;
// returns grEOF at once when nothing is stored.
TGetResult MemoryDataSet::GetRecord(char* buffer, TGetMode mode, bool doCheck) {
  if (records_.empty()) return TGetResult::grEOF;
  // Find the base's current record again, as the engine does.
  if (HasCurrentRecord()) {
    // position_ may be stale after edits or deletes, so it is found again from the id in the
    // active buffer. An id above lastAutoInc_ is an unposted insert. It is placed one past the
    // end, so gmPrior reaches the last stored record and gmNext reports EOF.
    const int32_t id = AutoIncOf(ActiveBuffer());
    const int found = id > lastAutoInc_ ? StoredCount() : FindById(id);
    if (found >= 0) position_ = found;
  }
  // Leaving for another record invalidates any open blob streams.
  DropBlobs();
  TGetResult result = TGetResult::grOK;
  do {
    switch (mode) {
      case TGetMode::gmNext:
        if (position_ < StoredCount() - 1)
          ++position_;
        else
          result = TGetResult::grEOF;
        break;
      case TGetMode::gmPrior:
        if (position_ > 0) {
          --position_;
        } else {
          result = TGetResult::grBOF;
          // Running off the front parks position_ before the first record, so the next gmNext
          // reads record 0.
          position_ = -1;
        }
        break;
      case TGetMode::gmCurrent:
        if (position_ < 0 || position_ >= StoredCount()) result = TGetResult::grError;
        break;
    }
    if (result != TGetResult::grOK) break;
    const std::string& bytes = records_[static_cast<size_t>(position_)].bytes;
    // The stored bytes fill the record area. The id is then copied again past recordSize_ as the
    // bookmark, and the flag bytes are cleared.
    std::memcpy(buffer, bytes.data(), bytes.size());
    std::memcpy(buffer + recordSize_, bytes.data() + dataSize_, 4);
    std::memset(buffer + recordSize_ + 4, 0, 4);
    GetCalcFields(buffer);
    // Under gmNext or gmPrior a rejected record keeps the loop moving the same way; under
    // gmCurrent it becomes an error.
    if (FilterRecord(buffer)) break;
    if (mode == TGetMode::gmCurrent) result = TGetResult::grError;
  } while (result == TGetResult::grOK);
  // Only grError raises, and only when doCheck is set; EOF and BOF are returned as results.
  if (result == TGetResult::grError && doCheck) throw EDatabaseError("No records");
  return result;
}

// An unknown bookmark leaves position_ at -1.
void MemoryDataSet::InternalGotoBookmark(const char* bookmark) {
  const int found = FindById(LoadLE<int32_t>(bookmark));
  if (found != position_) DropBlobs();
  position_ = found;
}

int MemoryDataSet::GetRecNo() {
  if (records_.empty()) return 0;
  // While inserting, the new record counts as one past the stored ones.
  if (State() == dsInsert) return StoredCount() + 1;
  if (!HasCurrentRecord()) return 1;
  return FindById(AutoIncOf(ActiveBuffer())) + 1;
}

void MemoryDataSet::SetRecNo(int recNo) {
  // Does nothing for an inactive dataset, an out-of-range number or the current number, so no
  // scroll notice is sent for them.
  if (!Active() || recNo < 1 || recNo > StoredCount() || recNo == GetRecNo()) return;
  CheckBrowseMode();
  Notify(BeforeScroll);
  position_ = recNo - 1;
  Resync(true);
  Notify(AfterScroll);
}

// The bookmark is the four bytes after recordSize_, holding the copy of the id made by GetRecord.
void MemoryDataSet::GetBookmarkData(char* buffer, char* data) {
  std::memcpy(data, buffer + recordSize_, 4);
}
void MemoryDataSet::SetBookmarkData(char* buffer, const char* data) {
  std::memcpy(buffer + recordSize_, data, 4);
}
// The flag is one byte at recordSize_ + 4.
TBookmarkFlag MemoryDataSet::GetBookmarkFlag(char* buffer) {
  return static_cast<TBookmarkFlag>(buffer[recordSize_ + 4]);
}
void MemoryDataSet::SetBookmarkFlag(char* buffer, TBookmarkFlag flag) {
  buffer[recordSize_ + 4] = static_cast<char>(flag);
}

// Valid only for a 4-byte id that still names a stored record.
bool MemoryDataSet::BookmarkValid(const TBookmark& bookmark) {
  return bookmark.size() == 4 && FindById(LoadLE<int32_t>(bookmark.data())) >= 0;
}

// Bookmarks are ordered by their records' current positions. Two bookmarks whose ids are both gone
// compare equal, and a gone one sorts before any present one.
int MemoryDataSet::CompareBookmarks(const TBookmark& bookmark1, const TBookmark& bookmark2) {
  if (bookmark1.empty() || bookmark2.empty())
    return TDataSet::CompareBookmarks(bookmark1, bookmark2);
  const int p1 = FindById(LoadLE<int32_t>(bookmark1.data())),
            p2 = FindById(LoadLE<int32_t>(bookmark2.data()));
  return p1 == p2 ? 0 : p1 > p2 ? 1 : -1;
}

// Returns false for a null value; with a null buffer it only reports whether a value is present.
bool MemoryDataSet::GetFieldData(const TField& field, void* buffer) {
  const char* source = ActiveRecordBuffer();
  if (!source || !open_) return false;
  if (!field.IsDataField()) {
    // A calculated field's area starts with a presence byte followed by its data.
    const char* area = source + recordSize_ + 8 + field.Offset();
    if (area[0] == 0) return false;
    if (buffer) std::memcpy(buffer, area + 1, static_cast<size_t>(field.DataSize()));
    return true;
  }
  const int i = field.FieldNo() - 1;
  if (i < 0 || i >= static_cast<int>(columns_.size()) || IsNullBit(source, i)) return false;
  const Column& column = columns_[static_cast<size_t>(i)];
  // Blob values are not kept in the record, so a non-null blob reports true without copying.
  if (IsBlobType(column.Type) || !buffer) return true;
  std::memcpy(buffer, source + offsets_[static_cast<size_t>(i)],
              static_cast<size_t>(ColumnBytes(column)));
  // A date of day 0 and a date-time below MsPerDay read as null even when their null bit is clear.
  if (column.Type == ftDate && LoadLE<int32_t>(buffer) == 0) return false;
  if (column.Type == ftDateTime && LoadLE<double>(buffer) < MsPerDay) return false;
  return true;
}

// Refused in browse and inactive states, so only states that change the record can write.
void MemoryDataSet::SetFieldData(TField& field, const void* buffer) {
  const TDataSetState state = State();
  if (state == dsBrowse || state == dsInactive)
    throw EDatabaseError("Dataset not in edit or insert mode");
  char* target = ActiveRecordBuffer();
  if (!field.IsDataField()) {
    char* area = target + recordSize_ + 8 + field.Offset();
    // A null buffer clears the calculated field's presence byte.
    area[0] = buffer ? 1 : 0;
    if (buffer) std::memcpy(area + 1, buffer, static_cast<size_t>(field.DataSize()));
  } else {
    const int i = field.FieldNo() - 1;
    const Column& column = columns_.at(static_cast<size_t>(i));
    // Validate runs before anything is stored, so a throw from it leaves the record unchanged.
    field.Validate(buffer);
    const auto* bytes = static_cast<const unsigned char*>(buffer);
    // Empty text, empty wide text, day 0 and date-times below MsPerDay are stored as null, which
    // matches the reads in GetFieldData.
    const bool isNull = !buffer || (column.Type == ftString && bytes[0] == 0) ||
                        (column.Type == ftWideString && bytes[0] == 0 && bytes[1] == 0) ||
                        (column.Type == ftDate && LoadLE<int32_t>(bytes) == 0) ||
                        (column.Type == ftDateTime && LoadLE<double>(bytes) < MsPerDay);
    SetNullBit(target, i, isNull);
    if (!isNull) {
      // The zero that ends a full-length string is never overwritten.
      const int32_t size = ColumnBytes(column) - (column.Type == ftString       ? 1
                                                  : column.Type == ftWideString ? 2
                                                                                : 0);
      // For a size-10 string this copies 10 of its 11 bytes.
      std::memcpy(target + offsets_[static_cast<size_t>(i)], buffer, static_cast<size_t>(size));
    }
  }
  // No change notice is sent while calculated fields, filtering or new values are being worked
  // out.
  if (state != dsCalcFields && state != dsFilter && state != dsNewValue) FieldChanged(field);
}

// Clears the presence byte and data of every calculated field, making them all null.
void MemoryDataSet::ClearCalcFields(char* buffer) {
  std::memset(buffer + recordSize_ + 8, 0, static_cast<size_t>(CalcFieldsSize()));
}

std::unique_ptr<TStream> MemoryDataSet::CreateBlobStream(TField& field, TBlobStreamMode mode) {
  const bool editing = State() == dsEdit || State() == dsInsert;
  // Write modes need a writable dataset in edit or insert state; reading is allowed in any state.
  if (mode != TBlobStreamMode::bmRead && ReadOnly) throw EDatabaseError("Dataset is read only");
  if (mode != TBlobStreamMode::bmRead && !editing)
    throw EDatabaseError("Dataset not in edit or insert mode");
  // A non-blob field, or a missing record buffer, gets an empty stream not tied to the dataset.
  if (!field.IsBlob() || !ActiveRecordBuffer()) return std::make_unique<TMemoryStream>();
  const size_t slot = static_cast<size_t>(field.FieldNo() - 1);
  // While editing, a slot already opened is reused, so several streams during one edit share the
  // pending value. Outside editing, the value is loaded afresh every time.
  if (!blobs_[slot] || !editing) {
    blobs_[slot] = std::make_unique<TMemoryStream>();
    // An insert has no stored value to load, so its blob starts empty.
    if (State() != dsInsert && position_ >= 0 && position_ < StoredCount())
      blobs_[slot]->LoadFromStream(
          *std::make_unique<TMemoryStream>(records_[static_cast<size_t>(position_)].blobs[slot]));
  }
  // Every new stream starts reading from the beginning.
  blobs_[slot]->SetPosition(0);
  return std::make_unique<BlobStream>(*this, field, mode, blobs_[slot].get());
}

void MemoryDataSet::DropBlobs() {
  for (auto& blob : blobs_) blob.reset();
  // Bumping the generation makes every existing BlobStream refuse further use.
  ++blobGeneration_;
}

// Copies each edited blob into the record and sets its null bit in buffer. This must run before
// buffer is copied into the record, or those bits would be lost.
void MemoryDataSet::WriteBlobs(Record& record, char* buffer) {
  record.blobs.resize(columns_.size());
  for (size_t i = 0; i < blobs_.size(); ++i) {
    if (!blobs_[i]) continue;
    record.blobs[i] = std::string(blobs_[i]->Bytes());
    // An empty blob is stored as null.
    SetNullBit(buffer, static_cast<int>(i), record.blobs[i].empty());
  }
  DropBlobs();
}

// The base checks run first; read-only then refuses the post before anything is stored.
void MemoryDataSet::InternalPost() {
  TDataSet::InternalPost();
  if (ReadOnly) throw EDatabaseError("Table is read only");
  char* buffer = ActiveBuffer();
  // An insert makes its id the new lastAutoInc_ and becomes the last and current record.
  if (State() == dsInsert) {
    Record record;
    WriteBlobs(record, buffer);
    lastAutoInc_ = AutoIncOf(buffer);
    record.bytes.assign(buffer, static_cast<size_t>(recordSize_));
    records_.push_back(std::move(record));
    position_ = StoredCount() - 1;
  } else {
    // An edit replaces the stored record that has the same id.
    Record& record = records_.at(static_cast<size_t>(FindById(AutoIncOf(buffer))));
    WriteBlobs(record, buffer);
    record.bytes.assign(buffer, static_cast<size_t>(recordSize_));
  }
}

void MemoryDataSet::InternalDelete() {
  const int found = FindById(AutoIncOf(ActiveBuffer()));
  if (found < 0) throw EDatabaseError("Record not found");
  DropBlobs();
  records_.erase(records_.begin() + found);
  // Position stays at the freed index, which now holds the next record, or moves to the new last
  // one. Deleting index 2 of three leaves position 1, and an empty dataset goes back to -1.
  position_ = records_.empty() ? -1 : std::min(found, StoredCount() - 1);
}

}  // namespace quillo::test
