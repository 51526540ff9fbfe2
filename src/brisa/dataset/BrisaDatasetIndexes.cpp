// Index use: the index definitions, choosing the current index by name or
// by fields, and the key order searches use.

#include <algorithm>

#include "base/Exception.h"
#include "base/ScopeGuard.h"
#include "base/StrUtils.h"
#include "base/TextCase.h"
#include "brisa/dataset/BrisaDataset.h"
#include "brisa/dataset/DatasetLock.h"
#include "brisa/tables/DataManager.h"
#include "brisa/tables/KeyOrder.h"

namespace quillo {

namespace {

// Joins the names with ";" and puts no separator before the first, so {"A","B"} gives "A;B" and an
// empty list gives "".
std::string JoinNames(const std::vector<std::string>& names) {
  std::string joined;
  for (const std::string& name : names) joined += (joined.empty() ? "" : ";") + name;
  return joined;
}

// Clips any comparison result to -1, 0 or 1; for example, -7 gives -1.
int Sign(int order) {
  return order < 0 ? -1 : order > 0 ? 1 : 0;
}

}  // namespace

// Splits on runs of ',' or ';' and trims spaces only, not tabs, from each name; "A, B;;C" gives A,
// B and C. A leading separator gives an empty first name, and empty text gives no names. Returns
// the count.
int TBrisaDataset::SplitFieldNames(const std::string& text, std::vector<std::string>& names) {
  names.clear();
  const auto isSeparator = [](char c) { return c == ',' || c == ';'; };
  const auto trimmed = [](std::string_view name) {
    const size_t first = name.find_first_not_of(' ');
    if (first == std::string_view::npos) return std::string();
    return std::string(name.substr(first, name.find_last_not_of(' ') - first + 1));
  };
  size_t start = 0;
  while (start < text.size()) {
    size_t end = start;
    while (end < text.size() && !isSeparator(text[end])) ++end;
    names.push_back(trimmed(std::string_view(text).substr(start, end - start)));
    while (end < text.size() && isSeparator(text[end])) ++end;
    start = end;
  }
  return static_cast<int>(names.size());
}

// With the cursor closed, the table is opened and closed again just to fill the definitions.
// OpenTable calls back here once cursorOpen_ is true, so the second branch does the filling. The
// undo guard releases the cursor use taken here if the open or close throws.
void TBrisaDataset::UpdateIndexDefs() {
  TDatasetLock lock(*this);
  if (!cursorOpen_) {
    SetDatabaseUse(kCursorUse, true);
    {
      const UndoOnFailure undo([&] { SetDatabaseUse(kCursorUse, false); });
      OpenTable();  // fills the definitions
      InternalCloseTable();
    }
    SetDatabaseUse(kCursorUse, false);
    return;
  }
  // The auto-inc sentinel maps to the table's auto-inc name, and any number outside the field
  // headers maps to an empty name.
  const auto fieldName = [this](int32_t fieldNo) {
    if (fieldNo == kAutoIncFieldNo) return dataManager_->State().tableHeader.AutoIncName;
    return fieldNo >= 0 && fieldNo < FieldCountOfTable()
               ? dataManager_->State().fieldHeaders[static_cast<size_t>(fieldNo)].Name
               : std::string();
  };
  indexDefs_.clear();
  TIndexList& indexes = dataManager_->Indexes();
  for (size_t i = 0; i < indexes.Count(); ++i) {
    const IndexHeaderType& header = indexes[i].header;
    TIndexDef def;
    def.Name = header.Name;
    std::vector<std::string> fields, caseInsensitive, descending;
    for (size_t k = 0; k < header.FieldNumbers.size(); ++k) {
      const int32_t fieldNo = header.FieldNumbers[k];
      fields.push_back(fieldName(fieldNo));
      if (header.IsCaseInsensitive(k)) caseInsensitive.push_back(fieldName(fieldNo));
      // The auto-inc field is never listed among the descending fields, whatever its flag says.
      if (fieldNo != kAutoIncFieldNo && !header.IsAscending(k))
        descending.push_back(fieldName(fieldNo));
    }
    // The lists use ";", so DescFields can be compared whole as text by FindIndexForFields.
    def.Fields = JoinNames(fields);
    def.CaseInsFields = JoinNames(caseInsensitive);
    def.DescFields = JoinNames(descending);
    def.Primary = (header.Options & ixPrimary) != 0;
    def.Unique = (header.Options & ixUnique) != 0;
    // The automatic "@@" indexes say it by their option alone.
    def.Descending = header.AllDescending != 0 || (header.Options & ixDescending) != 0;
    def.CaseInsensitive = header.AllCaseInsensitive != 0 || (header.Options & ixCaseInsensitive) != 0;
    indexDefs_.push_back(std::move(def));
  }
}

// Returns the position of the first definition whose leading fields equal the wanted names,
// ignoring ASCII case; "Name,City" matches Fields "NAME;CITY;ZIP". Case only counts when every
// wanted field is a string field: then caseSensitive true needs an index that is not
// case-insensitive. A descending value of "*" accepts any index; any other value must equal
// DescFields exactly. indexDefs_ is built in index-list order, so the position is also the index
// number.
int32_t TBrisaDataset::FindIndexForFields(const std::string& names,
                                          const std::string& descending, bool caseSensitive) {
  TDatasetLock lock(*this);
  std::vector<std::string> wanted, defined;
  const int n = SplitFieldNames(names, wanted);
  if (n == 0) return -1;
  const auto isText = [this](const std::string& name) {
    if (!cursorOpen_) return false;
    for (const TFieldHeader& header : dataManager_->State().fieldHeaders)
      if (SameTextAscii(header.Name, name))
        return header.FieldType == ftString || header.FieldType == ftWideString;
    return false;
  };
  // While the cursor is closed, isText is false for every name, so case is ignored.
  const bool allText = std::all_of(wanted.begin(), wanted.end(), isText);
  for (size_t i = 0; i < indexDefs_.size(); ++i) {
    const TIndexDef& def = indexDefs_[i];
    // SplitFieldNames clears `defined` itself, so it can be reused across definitions.
    if (SplitFieldNames(def.Fields, defined) < n) continue;
    if (!std::equal(wanted.begin(), wanted.end(), defined.begin(),
                    [](const std::string& a, const std::string& b) { return SameTextAscii(a, b); }))
      continue;
    if (allText && def.CaseInsensitive == caseSensitive) continue;
    if (descending != "*" && descending != def.DescFields) continue;
    return static_cast<int32_t>(i);
  }
  return -1;
}

// A number of -1 means the index is looked up by name; any other number must lie within the index
// list. The visible records are rebuilt only when the dataset is active and no refresh is
// suspended.
void TBrisaDataset::OpenIndex(const std::string& name, int32_t number) {
  TDatasetLock lock(*this);
  if (!cursorOpen_) throw Exception("Error in TBrisaDataSet.OpenIndex - table is not opened.");
  TIndexList& indexes = dataManager_->Indexes();
  if (indexes.Count() == 0)
    throw Exception("Error in TBrisaDataSet.OpenIndex - empty index header list.");
  if (number == -1) {
    number = indexes.Find(name);
    if (number < 0)
      throw Exception("Error in TBrisaDataSet.OpenIndex - index " + DoubleQuoted(name) +
                      " not found!");
  } else if (number < 0 || static_cast<size_t>(number) >= indexes.Count()) {
    throw Exception("Error in TBrisaDataSet.OpenIndex - index number " + std::to_string(number) +
                    " does not exist.");
  }
  currentIndex_ = static_cast<size_t>(number);
  if (Active() && suspendDepth_ == 0) {
    RefreshVisibleRecords();
    RereadCurrent();
  }
}

// The name is stored and the field names are cleared even while closed; ApplyIndexChoice uses them
// at open. Nothing reopens when the current index already has this name. An empty name selects
// index 0, and the undo restores both settings if OpenIndex throws.
void TBrisaDataset::SetIndexName(const std::string& name) {
  TDatasetLock lock(*this);
  const std::string previousName = indexName_, previousFields = indexFieldNames_;
  indexName_ = name;
  indexFieldNames_.clear();
  if (!cursorOpen_) return;
  if (SameTextAscii(dataManager_->Indexes()[currentIndex_].header.Name, name)) return;
  CheckBrowseMode();
  const UndoOnFailure undo([&] {
    indexName_ = previousName;
    indexFieldNames_ = previousFields;
  });
  OpenIndex(name, name.empty() ? 0 : -1);
}

// With no names, index 0 is used. When no index matches, index 0 is opened before the exception is
// thrown.
void TBrisaDataset::SetIndexFieldNames(const std::string& names) {
  TDatasetLock lock(*this);
  indexFieldNames_ = names;
  indexName_.clear();
  if (!cursorOpen_) return;
  CheckBrowseMode();
  std::vector<std::string> split;
  if (SplitFieldNames(names, split) == 0) {
    OpenIndex("", 0);
    return;
  }
  const int32_t found = FindIndexForFields(names, "*", true);
  if (found < 0) {
    OpenIndex("", 0);
    throw Exception("Index for fields " + DoubleQuoted(names) + " does not exist.");
  }
  OpenIndex("", found);
}

// k is a position in the current index's key. Header field numbers count from 0 while the
// dataset's FieldNo counts from 1, so header field 2 matches the field whose FieldNo is 3.
TField* TBrisaDataset::GetIndexField(int32_t k) {
  TDatasetLock lock(*this);
  CheckOpen("GetIndexField");
  const IndexHeaderType& header = dataManager_->Indexes()[currentIndex_].header;
  if (k < 0 || k >= header.FieldCount())
    throw Exception("Error in TBrisaDataSet.GetIndexField - invalid index, index = " +
                    std::to_string(k) + ".");
  const int32_t fieldNo = header.FieldNumbers[static_cast<size_t>(k)];
  if (fieldNo == kAutoIncFieldNo) return FindField(dataManager_->State().tableHeader.AutoIncName);
  for (int i = 0; i < FieldCount(); ++i)
    if (Fields(i).FieldNo() == fieldNo + 1) return &Fields(i);
  throw Exception("Error in TBrisaDataSet.GetIndexField - no such field, FieldNo = " +
                  std::to_string(fieldNo) + ".");
}

// target is passed before candidate, and the result is clipped to -1, 0 or 1.
int TBrisaDataset::CompareKeys(const uint8_t* candidate, const uint8_t* target, size_t index,
                               int32_t keyFields) {
  TDatasetLock lock(*this);
  return Sign(CompareRecordKeys(dataManager_->Indexes()[index].header, dataManager_->State(),
                                target, candidate, keyFields));
}

int32_t TBrisaDataset::SearchIndex(const uint8_t* key, size_t index, bool exact, bool last,
                                   int32_t keyFields) {
  TDatasetLock lock(*this);
  TIndexList& indexes = dataManager_->Indexes();
  // The index is built before searching; progress is reported only when an OnBuildIndexesProgress
  // handler is set.
  indexes.BuildIndex(index, static_cast<bool>(OnBuildIndexesProgress));
  const IndexEntries& records = indexes[index].records;
  const IndexHeaderType& header = indexes[index].header;
  const auto compareAt = [&](int32_t at) {
    return CompareRecordKeys(header, dataManager_->State(), key,
                             StoredRecord(records[static_cast<size_t>(at)]), keyFields);
  };
  const auto count = static_cast<int32_t>(records.size());
  // The result is a position in the index entries, not a record number.
  int32_t low = 0, high = count - 1, at = -1;
  while (low <= high) {
    // Taking low plus half the gap keeps the middle within int32_t range.
    const int32_t middle = low + (high - low) / 2;
    const int order = compareAt(middle);
    if (order == 0) {
      at = middle;
      break;
    }
    if (order < 0)
      high = middle - 1;
    else
      low = middle + 1;
  }
  // On a miss, an exact search gives -1. Otherwise the result is the insertion point clipped to
  // the last entry: with keys [1,3,5], key 4 gives 2 and key 9 gives min(3,2)=2. An empty index
  // gives min(0,-1)=-1.
  if (at < 0) {
    if (exact) return -1;
    return std::min(low, count - 1);
  }
  // The binary search can land anywhere in a run of equal keys, so it walks to the run's end. With
  // keys [1,3,3,3,5] and key 3 it hits entry 2; `last` moves it to 3, otherwise to 1.
  if (last)
    while (at + 1 < count && compareAt(at + 1) == 0) ++at;
  else
    while (at > 0 && compareAt(at - 1) == 0) --at;
  return at;
}

}  // namespace quillo
