/*
 * Maps a type code to a new field object that is not yet bound. String, wide-string and bytes
 * fields take the given size. Every other kind ignores the size and keeps the type code, or takes
 * no argument at all.
 */
#include "brisa/dataset/FieldFactory.h"

#include "brisa/dataset/BlobField.h"
#include "brisa/dataset/DateTimeFields.h"
#include "brisa/dataset/NumberFields.h"
#include "brisa/dataset/StringFields.h"

namespace quillo {

std::unique_ptr<TField> CreateFieldForType(TFieldType dataType, int32_t size) {
  switch (dataType) {
    case ftString:
      return std::make_unique<TStringField>(size);
    case ftWideString:
      return std::make_unique<TWideStringField>(size);
    case ftBytes:
      return std::make_unique<TBytesField>(size);
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftAutoInc:
    case ftLargeint:
      // All whole-number codes share one kind. The code the field keeps decides its width and
      // range.
      return std::make_unique<TIntegerField>(dataType);
    case ftBoolean:
      return std::make_unique<TBooleanField>();
    case ftFloat:
    case ftCurrency:
      return std::make_unique<TFloatField>(dataType);
    case ftBCD:
      return std::make_unique<TBCDField>();
    case ftDate:
    case ftTime:
    case ftDateTime:
      return std::make_unique<TDateTimeField>(dataType);
    case ftBlob:
    case ftMemo:
    case ftGraphic:
    case ftFmtMemo:
      return std::make_unique<TBlobField>(dataType);
    // Any code not listed, ftUnknown among them, yields null, so the caller must check the result
    // before using it.
    default:
      return nullptr;
  }
}

}  // namespace quillo
