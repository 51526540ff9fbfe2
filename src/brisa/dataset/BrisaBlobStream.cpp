// Blob values of the current record: the dataset keeps one cached copy per
// blob field, loaded on first use and written back when the record is
// posted; TBrisaBlobStream is the caller's handle on such a copy.

#include "base/Exception.h"
#include "brisa/dataset/BrisaDataset.h"
#include "brisa/dataset/DatasetLock.h"
#include "brisa/tables/DataManager.h"
#include "brisa/tables/FieldTypes.h"

namespace quillo {

// ---- the dataset's cache

std::unique_ptr<TStream> TBrisaDataset::CreateBlobStream(TField& field, TBlobStreamMode mode) {
  TDatasetLock lock(*this);
  // A read-only dataset allows only read streams; the stream's constructor checks this again.
  if (mode != TBlobStreamMode::bmRead && readOnly_)
    throw Exception("Error in TBrisaDataset.CreateBlobStream - Dataset is read only!");
  return std::make_unique<TBrisaBlobStream>(field, mode);
}

std::shared_ptr<TMemoryStream> TBrisaDataset::InternalCreateBLOBStream(TField& field,
                                                                       TBlobStreamMode mode) {
  TDatasetLock lock(*this);
  const char* buffer = ActiveRecordBuffer();
  // Without an active record there is no value, and the caller's stream stays unopened.
  if (buffer == nullptr) return nullptr;
  if (!cursorOpen_)
    throw Exception("Error in TBrisaDataSet.InternalCreateBLOBStream - table is not opened.");
  // Slots follow field numbers, so field 1 uses slot 0, and the table's field header must also
  // name a blob type.
  const int32_t slot = field.FieldNo() - 1;
  if (slot < 0 || slot >= static_cast<int32_t>(blobSlots_.size()) ||
      !IsBlobType(dataManager_->State().fieldHeaders[static_cast<size_t>(slot)].FieldType))
    throw Exception("Error in TBrisaDataSet.InternalCreateBLOBStream - field \"" +
                    field.FieldName() + "\" is not a blob field.");
  const int32_t found = PositionOfId(AutoIncAt(buffer));
  // Moving to another record drops every cached value, which expires the weak handles of streams
  // opened on the old record.
  if (found != position_) {
    position_ = found;
    DropBlobStreams();
  }
  const bool editing = State() == dsEdit || State() == dsInsert;
  std::shared_ptr<TMemoryStream>& value = blobSlots_[static_cast<size_t>(slot)];
  // Outside edit and insert, each open makes a fresh copy. That copy is loaded from the table
  // unless it is opened for writing, in which case it starts empty.
  if (value && editing) {
    // An edit keeps its changes to the value until the record is posted.
    if (mode == TBlobStreamMode::bmWrite) value->SetSize(0);
  } else {
    value = std::make_shared<TMemoryStream>();
    if (mode != TBlobStreamMode::bmWrite) LoadBlobValue(*value, slot);
  }
  value->SetPosition(0);
  return value;
}

void TBrisaDataset::LoadBlobValue(TMemoryStream& stream, int32_t slot) {
  SyncWithTable();
  // A record being inserted, or a position outside the visible rows, has nothing stored, so the
  // stream stays empty.
  if (!inserting_ && position_ >= 0 && position_ < VisibleCount())
    dataManager_->ReadBLOBValue(stream, slot, visible_[static_cast<size_t>(position_)]);
  stream.SetPosition(0);
}

void TBrisaDataset::CloseBlob(TField& field) {
  TDatasetLock lock(*this);
  char* buffer = ActiveRecordBuffer();
  const int32_t slot = field.FieldNo() - 1;
  if (buffer == nullptr || slot < 0 || slot >= static_cast<int32_t>(blobSlots_.size())) return;
  // An empty value marks the field null; a slot that was never opened leaves the bit as it is.
  if (const auto& value = blobSlots_[static_cast<size_t>(slot)])
    SetNullBit(buffer, slot, value->Size() == 0);
}

void TBrisaDataset::DropBlobStreams() {
  for (auto& value : blobSlots_) value.reset();
}

void TBrisaDataset::WriteBlobValues() {
  SyncWithTable();
  // An inserted record takes the current record count as its number. An edited record is found by
  // its auto-increment id among the visible rows.
  int32_t recNo = dataManager_->RecordCount();
  if (!inserting_) {
    const int32_t at = PositionOfId(AutoIncAt(ActiveBuffer()));
    if (at < 0 || at >= VisibleCount())
      throw Exception(
          "Error in TBrisaDataSet.koWriteBLOBValue - error while detecting physical position, "
          "tPos = " +
          std::to_string(at));
    recNo = visible_[static_cast<size_t>(at)];
  }
  for (size_t slot = 0; slot < blobSlots_.size(); ++slot) {
    const std::shared_ptr<TMemoryStream>& value = blobSlots_[slot];
    // Only values opened since the record was entered are written, so the other blob fields keep
    // what is stored.
    if (!value) continue;
    dataManager_->WriteBLOBValue(*value, static_cast<int32_t>(slot), recNo);
    SetNullBit(ActiveBuffer(), static_cast<int32_t>(slot), value->Size() == 0);
  }
}

// ---- TBrisaBlobStream

TBrisaBlobStream::TBrisaBlobStream(TField& field, TBlobStreamMode mode)
    : dataset_(dynamic_cast<TBrisaDataset*>(field.DataSet())), field_(field), mode_(mode) {
  if (dataset_ == nullptr)
    throw Exception("Error in TBrisaBlobStream.Create - field \"" + field.FieldName() +
                    "\" does not belong to an engine dataset.");
  if (mode != TBlobStreamMode::bmRead && dataset_->ReadOnly())
    throw Exception("Error in TBrisaBlobStream.Create - Dataset is read only!");
  // Without an active record the stream stays unopened: reads and Size return 0, and writes are
  // dropped.
  if (dataset_->ActiveRecordBuffer() == nullptr) return;
  std::shared_ptr<TMemoryStream> value =
      dataset_->InternalCreateBLOBStream(dataset_->FieldByName(field.FieldName()), mode);
  if (!value) return;
  // The value is held weakly, so when the dataset drops its values on a record change, this stream
  // expires instead of keeping a stale copy.
  value_ = value;
  opened_ = true;
  if (mode == TBlobStreamMode::bmWrite) {
    // The value was just rewound, so this empties it; modified is set at once, so closing reports
    // a change even if nothing is written.
    value->SetSize(value->Position());
    modified_ = true;
  }
}

TBrisaBlobStream::~TBrisaBlobStream() {
  // A stream whose record was left has nothing to report.
  if (!opened_ || value_.expired()) return;
  try {
    // The change is reported before the null bit is set from the value's size, and a failure in
    // either step is swallowed.
    if (modified_) dataset_->FieldChanged(field_);
    dataset_->CloseBlob(dataset_->FieldByName(field_.FieldName()));
  } catch (const std::exception&) {
    // Destructors do not raise; the value itself is already in the cache.
  }
}

std::shared_ptr<TMemoryStream> TBrisaBlobStream::Value() {
  if (!opened_) return nullptr;
  std::shared_ptr<TMemoryStream> value = value_.lock();
  // An unopened stream acts as empty, but a stream whose record was left raises on any use.
  if (!value)
    throw Exception("Error in TBrisaBlobStream - the dataset has left the record this blob "
                    "stream was made for.");
  return value;
}

int64_t TBrisaBlobStream::Read(void* buffer, int64_t count) {
  const auto value = Value();
  return value ? value->Read(buffer, count) : 0;
}

int64_t TBrisaBlobStream::Write(const void* buffer, int64_t count) {
  if (mode_ == TBlobStreamMode::bmRead)
    throw Exception("Error in TBrisaBlobStream.Write - blob stream is read only!");
  modified_ = true;
  const auto value = Value();
  return value ? value->Write(buffer, count) : 0;
}

int64_t TBrisaBlobStream::Seek(int64_t offset, SeekOrigin origin) {
  const auto value = Value();
  return value ? value->Seek(offset, origin) : 0;
}

int64_t TBrisaBlobStream::Size() {
  const auto value = Value();
  return value ? value->Size() : 0;
}

void TBrisaBlobStream::SetSize(int64_t size) {
  if (mode_ == TBlobStreamMode::bmRead)
    throw Exception("Error in TBrisaBlobStream.Write - blob stream is read only!");
  const auto value = Value();
  if (!value) return;
  value->SetSize(size);
  // Any resize counts as a change, even one to the current size.
  modified_ = true;
}

}  // namespace quillo
