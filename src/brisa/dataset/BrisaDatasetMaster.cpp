// The master link of a detail table: the detail shows only the records
// whose leading key fields of its current index equal the master fields of
// the master's current record. The link is followed whenever the detail is
// used: each operation compares the master's current values with those the
// visible records were built for and rebuilds when they differ.

#include "base/Exception.h"
#include "base/StrUtils.h"
#include "brisa/dataset/BrisaDataset.h"
#include "brisa/dataset/DataSource.h"
#include "brisa/dataset/DatasetLock.h"
#include "brisa/dataset/SearchParser.h"
#include "brisa/tables/DataManager.h"
#include "brisa/tables/FieldTypes.h"

namespace quillo {

namespace {

bool IsNumericType(int type) {
  switch (type) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftFloat:
    case ftCurrency:
    case ftAutoInc:
    case ftLargeint:
      return true;
    default:
      return false;
  }
}

std::string Quoted(const std::string& value) {
  return "'" + ReplaceAll(value, "'", "''") + "'";
}

}  // namespace

void TBrisaDataset::SetMasterSource(TDataSource* source) {
  TDatasetLock lock(*this);
  if (source != nullptr && source->DataSet() == this)
    throw Exception("TBrisaDataSet.SetDataSource - Invalid DataSource");
  if (source == masterSource_) return;
  if (Active()) CheckBrowseMode();
  masterSource_ = source;
  if (cursorOpen_ && Active()) {
    RefreshVisibleRecords();
    First();
  }
}

void TBrisaDataset::SetMasterFields(const std::string& names) {
  TDatasetLock lock(*this);
  if (names == masterFields_) return;
  if (Active()) CheckBrowseMode();
  masterFields_ = names;
  if (cursorOpen_ && Active()) {
    RefreshVisibleRecords();
    First();
  }
}

std::optional<std::string> TBrisaDataset::MasterExpression() {
  TDataSet* master = masterSource_ != nullptr ? masterSource_->DataSet() : nullptr;
  if (master == nullptr || !master->Active() || !cursorOpen_) return std::nullopt;
  std::vector<std::string> names;
  if (SplitFieldNames(masterFields_, names) == 0) return std::nullopt;
  const IndexHeaderType& index = dataManager_->Indexes()[currentIndex_].header;
  if (index.FieldCount() < static_cast<int32_t>(names.size())) return std::nullopt;
  std::string expression;
  for (size_t i = 0; i < names.size(); ++i) {
    const TField& masterField = master->FieldByName(names[i]);
    const int32_t keyField = index.FieldNumbers[i];
    const bool autoInc = keyField == kAutoIncFieldNo;
    const int keyType =
        autoInc ? int{ftAutoInc}
                : int{dataManager_->State().fieldHeaders[static_cast<size_t>(keyField)].FieldType};
    const int masterType = masterField.DataType();
    if (keyType != masterType && !(IsNumericType(keyType) && IsNumericType(masterType)))
      return std::nullopt;
    const std::string keyName =
        autoInc ? dataManager_->State().tableHeader.AutoIncName
                : dataManager_->State().fieldHeaders[static_cast<size_t>(keyField)].Name;
    const std::string value = masterField.IsNull() ? std::string() : masterField.AsString();
    // Values are quoted and compared whole, so a master value never
    // matches detail keys that merely begin with it.
    const std::string condition = value.empty() || value == "''"
                                      ? "[" + keyName + "] IS NULL"
                                      : "[" + keyName + "] = " + Quoted(value);
    expression += (i == 0 ? "(" : " and (") + condition + ")";
  }
  return expression;
}

bool TBrisaDataset::MasterChanged() {
  const std::optional<std::string> expression = MasterExpression();
  if (expression.has_value() == masterActive_ &&
      (!expression || *expression == masterParser_->Text()))
    return false;
  masterActive_ = false;
  if (expression) {
    masterParser_->SetOptions(foNoPartialCompare);
    masterParser_->Parse(*expression);
    masterActive_ = true;
  }
  return true;
}

void TBrisaDataset::InitNewRecord() {
  TDatasetLock lock(*this);
  if (!cursorOpen_) return;
  SyncWithTable();  // follows the master to its current record
  if (!masterActive_) return;
  std::vector<std::string> names;
  SplitFieldNames(masterFields_, names);
  TDataSet& master = *masterSource_->DataSet();
  for (size_t i = 0; i < names.size(); ++i) {
    TField* key = GetIndexField(static_cast<int32_t>(i));
    if (key == nullptr || key->DataType() == ftAutoInc) continue;
    const TField& masterField = master.FieldByName(names[i]);
    if (masterField.IsNull())
      key->Clear();
    else
      key->SetValue(masterField.Value());
  }
}

}  // namespace quillo
