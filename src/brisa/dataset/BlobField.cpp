/*
 * Each accessor opens a new stream on the value through the owning dataset and drops it when done,
 * so the field holds no bytes itself. The string accessors pass the bytes through a memory stream.
 */
#include "brisa/dataset/BlobField.h"

#include "base/MemoryStream.h"
#include "brisa/dataset/DataSet.h"

namespace quillo {

std::unique_ptr<TStream> TBlobField::OpenValue(TBlobStreamMode mode) const {
  return OwnerDataSet().CreateBlobStream(const_cast<TBlobField&>(*this), mode);
}

int64_t TBlobField::BlobSize() const {
  return OpenValue(TBlobStreamMode::bmRead)->Size();
}

void TBlobField::SaveToStream(TStream& target) const {
  auto value = OpenValue(TBlobStreamMode::bmRead);
  const int64_t size = value->Size();
  // An empty value copies nothing and leaves target unchanged.
  if (size > 0) target.CopyFrom(*value, 0);
}

void TBlobField::LoadFromStream(TStream& source) {
  auto value = OpenValue(TBlobStreamMode::bmWrite);
  if (source.Size() > 0) value->CopyFrom(source, 0);
}

std::string TBlobField::AsString() const {
  TMemoryStream bytes;
  SaveToStream(bytes);
  return std::string(bytes.Bytes());
}

void TBlobField::SetAsString(std::string_view value) {
  TMemoryStream bytes(value);
  LoadFromStream(bytes);
}

}  // namespace quillo
