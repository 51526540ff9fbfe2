#pragma once
// TBlobField: a value kept outside the record (ftBlob, ftMemo, ftGraphic,
// ftFmtMemo) and read and written as a stream from the dataset's
// CreateBlobStream. The record holds only its null bit.

#include <memory>

#include "base/Stream.h"
#include "brisa/dataset/DbTypes.h"
#include "brisa/dataset/Field.h"

namespace quillo {

class TBlobField : public TField {
 public:
  explicit TBlobField(TFieldType dataType = ftBlob) : TField(dataType, 0) {}
  int32_t DataSize() const override { return 0; }

  int64_t BlobSize() const;
  // Copies the whole value to target's position.
  void SaveToStream(TStream& target) const;
  // Replaces the value with the whole of source, from its start.
  void LoadFromStream(TStream& source);
  // The bytes of the value.
  std::string AsString() const override;
  void SetAsString(std::string_view value) override;

 protected:
  TVariant NonNullValue() const override { return TVariant(AsString()); }

 private:
  // A stream on the value from the dataset; reading needs no change to the
  // field, so the const readers open it too.
  std::unique_ptr<TStream> OpenValue(TBlobStreamMode mode) const;
};

}  // namespace quillo
