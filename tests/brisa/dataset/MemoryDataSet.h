#pragma once
// An in-memory dataset over the base, laid out as the engine lays out its
// records: field values at their offsets, the int32 autoinc value after
// them, then the null bitmap (bit set = NULL). A record buffer adds the
// bookmark (the autoinc value), the bookmark flag and the calculated area.
// Records stay in the order they were added; blobs live beside each record.

#include <memory>
#include <string>
#include <vector>

#include "base/MemoryStream.h"
#include "brisa/dataset/DataSet.h"

namespace quillo::test {

struct Column {
  std::string Name;
  TFieldType Type;
  int32_t Size = 0;
  bool Required = false;
};

class MemoryDataSet : public TDataSet {
 public:
  explicit MemoryDataSet(std::vector<Column> columns, std::string name = "");
  ~MemoryDataSet() override;

  bool ReadOnly = false;
  int StoredCount() const { return static_cast<int>(records_.size()); }
  // The bytes of a stored record (RecordSize) for byte-level checks.
  const std::string& StoredRecord(int index) const {
    return records_.at(static_cast<size_t>(index)).bytes;
  }
  int32_t FieldOffset(int fieldIndex) const { return offsets_.at(static_cast<size_t>(fieldIndex)); }

  bool GetFieldData(const TField& field, void* buffer) override;
  void SetFieldData(TField& field, const void* buffer) override;
  std::unique_ptr<TStream> CreateBlobStream(TField& field, TBlobStreamMode mode) override;
  bool BookmarkValid(const TBookmark& bookmark) override;
  int CompareBookmarks(const TBookmark& bookmark1, const TBookmark& bookmark2) override;
  void SetRecNo(int recNo) override;

 protected:
  char* AllocRecordBuffer() override;
  void FreeRecordBuffer(char*& buffer) override;
  int GetRecordSize() override { return recordSize_ + 8 + CalcFieldsSize(); }
  void InternalInitRecord(char* buffer) override;
  TGetResult GetRecord(char* buffer, TGetMode mode, bool doCheck) override;
  void InternalOpen() override;
  void InternalClose() override;
  bool IsCursorOpen() override { return open_; }
  void InternalInitFieldDefs() override;
  void InternalFirst() override { position_ = -1; }
  void InternalLast() override { position_ = StoredCount(); }
  void InternalSetToRecord(char* buffer) override { InternalGotoBookmark(buffer + recordSize_); }
  void InternalGotoBookmark(const char* bookmark) override;
  int GetRecordCount() override { return StoredCount(); }
  int GetRecNo() override;
  void GetBookmarkData(char* buffer, char* data) override;
  void SetBookmarkData(char* buffer, const char* data) override;
  TBookmarkFlag GetBookmarkFlag(char* buffer) override;
  void SetBookmarkFlag(char* buffer, TBookmarkFlag flag) override;
  bool GetCanModify() override { return !ReadOnly; }
  void InternalCancel() override { DropBlobs(); }
  void InternalPost() override;
  void InternalDelete() override;
  void ClearCalcFields(char* buffer) override;

 private:
  class BlobStream;
  struct Record {
    std::string bytes;
    std::vector<std::string> blobs;
  };

  int32_t AutoIncOf(const char* record) const;
  int FindById(int32_t id) const;
  bool IsNullBit(const char* record, int index) const;
  void SetNullBit(char* record, int index, bool isNull) const;
  void DropBlobs();
  void WriteBlobs(Record& record, char* buffer);

  std::vector<Column> columns_;
  std::vector<int32_t> offsets_;
  int32_t dataSize_ = 0;
  int32_t recordSize_ = 0;
  std::vector<Record> records_;
  int32_t lastAutoInc_ = 0;
  int position_ = -1;
  bool open_ = false;
  // Blob values of the current record while it is read or edited; the
  // generation changes whenever they are dropped.
  std::vector<std::unique_ptr<TMemoryStream>> blobs_;
  int blobGeneration_ = 0;
};

}  // namespace quillo::test
