// Converting tables of old engines (below 2.199) to the current format.

#include <algorithm>
#include <cstring>

#include "base/Exception.h"
#include "base/StrUtils.h"
#include "brisa/container/EngineFile.h"
#include "brisa/tables/DataManager.h"
#include "brisa/tables/FieldTypes.h"

namespace quillo {
namespace {

// Below: blob images are stored uncompressed, in a form that cannot be converted.
constexpr double kFirstConvertibleBlobVersion = 1.249;
// Below: strings get case-insensitive indexes and date indexes are re-sorted.
constexpr double kCaseIndexVersion = 2.099;

bool IsDateType(uint8_t type) {
  return type == ftDate || type == ftTime || type == ftDateTime;
}

}  // namespace

void TBrisaDataManager::ConvertToCurrentTable() {
  Guard guard(lock_);
  const std::string error = "Error in TBrisaDataManager.ConvertToCurrentTable - ";
  if (ReadOnly) throw Exception(error + "table is in ReadOnly mode!");
  const double version = tableHeader.Version;
  if (version < kFirstConvertibleBlobVersion && hasBlobFields_) {
    throw Exception(error +
                    "this table format is not supported, version = " + TwoDecimals(version) +
                    "\r\nPlease contact the maker of this program to convert the table.");
  }
  RewriteInCurrentLayout();
  indexes_.Forget();
  if (version < kCaseIndexVersion) {
    for (const TFieldHeader& field : fieldHeaders)
      if ((field.FieldType == ftString || field.FieldType == ftWideString) &&
          indexes_.Find("@@" + field.Name) < 0)
        indexes_.AddIndex("@@" + field.Name, field.Name, true, field.Name, "", ixCaseInsensitive);
    for (size_t i = 0; i < indexes_.Count(); ++i) {
      const auto& numbers = indexes_[i].header.FieldNumbers;
      if (std::any_of(numbers.begin(), numbers.end(), [&](int32_t field) {
            return field >= 0 && IsDateType(fieldHeaders[static_cast<size_t>(field)].FieldType);
          })) {
        indexes_[i].Built = false;
        indexes_.BuildIndex(i, true);
      }
    }
  }
  indexes_.SaveIndexes();
  if (hasBlobFields_) blobs_.SaveBlobHeaders(false);
}

// The current layout keeps longer names, so the headers grow and every
// record moves; tables before 1.24 also had a wider null bitmap. The new
// file is built whole in memory and written over the old one.
void TBrisaDataManager::RewriteInCurrentLayout() {
  const TRecordGeometry old = geometry;
  const int32_t oldOffset = DataOffset;
  const int32_t count = tableHeader.RecordCount;
  std::vector<uint8_t> slots(static_cast<size_t>(count) * static_cast<size_t>(old.RecordSize));
  dataFile->Seek(oldOffset, SeekOrigin::Beginning);
  dataFile->ReadBuffer(slots.data(), static_cast<int32_t>(slots.size()));

  tableHeader.Version = kInternalCurrentVersion;
  geometry = ComputeRecordGeometry(fieldHeaders, tableHeader.Version);
  DataOffset = static_cast<int32_t>(TableHeaderSize(tableHeader.Version) +
                                    FieldHeaderSize(tableHeader.Version) * fieldHeaders.size());
  std::vector<uint8_t> moved(static_cast<size_t>(count) * static_cast<size_t>(geometry.RecordSize));
  for (int32_t r = 0; r < count; ++r) {
    const uint8_t* from = slots.data() + static_cast<size_t>(r) * old.RecordSize;
    uint8_t* to = moved.data() + static_cast<size_t>(r) * geometry.RecordSize;
    std::memcpy(to, from, old.DataSize + 4u);
    std::memcpy(to + geometry.NullBitmapOffset(), from + old.NullBitmapOffset(),
                static_cast<size_t>(std::min(old.NullBitmapSize, geometry.NullBitmapSize)));
    std::memcpy(to + geometry.CrcOffset(), from + old.CrcOffset(), kRecordCrcSize);
  }
  SaveTableHeaders();
  dataFile->WriteBuffer(moved.data(), static_cast<int32_t>(moved.size()));
  dataFile->SetSize(static_cast<int32_t>(SlotOffset(count)));
  dataFile->Flush();
}

}  // namespace quillo
