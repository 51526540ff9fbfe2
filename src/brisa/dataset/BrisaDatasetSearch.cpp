// Restricting and searching the visible records with search expressions:
// the filter, the find operations, Locate and Lookup.

#include <algorithm>
#include <cstring>
#include <numeric>

#include "base/Exception.h"
#include "base/LittleEndian.h"
#include "brisa/dataset/BrisaDataset.h"
#include "brisa/dataset/ConditionIndex.h"
#include "brisa/dataset/DatasetLock.h"
#include "brisa/dataset/SearchParser.h"
#include "brisa/dataset/TextValues.h"
#include "brisa/tables/DataManager.h"
#include "brisa/tables/KeyOrder.h"

namespace quillo {

namespace {

bool IsBlankText(const std::string& text) {
  // Only spaces, tabs, CR and LF count as blank, and an empty text is blank.
  return text.find_first_not_of(" \t\r\n") == std::string::npos;
}

// A search key as expression value text.
std::string KeyText(const TVariant& key) {
  switch (key.GetKind()) {
    case TVariant::Kind::Boolean:
      return key.AsBoolean() ? "true" : "false";
    case TVariant::Kind::Integer:
      return std::to_string(key.AsInteger());
    case TVariant::Kind::Float:
      return FloatToText(key.AsFloat());
    case TVariant::Kind::DateTime:
      return DateTimeToText(key.AsDateTime());
    case TVariant::Kind::String:
      return key.AsString();
    default:
      // Any variant kind not listed above cannot be turned into expression text and throws.
      throw Exception("TBrisaDataset.PrepareAndLocate - Unsupported variant type " +
                      std::to_string(static_cast<int>(key.GetKind())));
  }
}

// The visible list is sorted from its records rather than picked from a
// walk of the whole current index when it holds at most one record in this
// many.
constexpr int32_t kSparseShare = 64;

}  // namespace

// ---- restrictions

bool TBrisaDataset::FilterActive() const {
  // An OnFilterRecord handler alone does not make this true; the filter text must be non-blank.
  return Filtered() && !IsBlankText(Filter());
}

bool TBrisaDataset::HasRestrictions() const {
  // True when the master link or a non-blank filter restricts the records.
  return masterActive_ || FilterActive();
}

// Reparses only when the text or options changed. The flag is cleared before parsing, so a parse
// that throws forces a retry next time.
void TBrisaDataset::ParseFilterIfChanged() {
  if (filterParsed_ && filterParser_->Text() == Filter() &&
      filterParser_->Options() == FilterOptions())
    return;
  filterParsed_ = false;
  filterParser_->SetOptions(FilterOptions());
  filterParser_->Parse(Filter());
  filterParsed_ = true;
}

// nullopt means no restriction. Otherwise the master's set is ANDed with the filter's set.
std::optional<TRecordBitSet> TBrisaDataset::RestrictionSet() {
  std::optional<TRecordBitSet> allowed;
  if (masterActive_) allowed = masterParser_->Evaluate();
  if (FilterActive()) {
    ParseFilterIfChanged();
    TRecordBitSet filtered = filterParser_->Evaluate();
    if (allowed)
      allowed->And(filtered);
    else
      allowed = std::move(filtered);
  }
  return allowed;
}

void TBrisaDataset::FillVisibleRecords() {
  const TTableIndex& current = dataManager_->Indexes()[currentIndex_];
  // With 6400 records this is 100: a match of up to 100 records is sorted directly, and more are
  // picked by walking the current index. Below 64 records it is 0, so only an empty match is
  // sorted.
  const int32_t sparse = dataManager_->RecordCount() / kSparseShare;
  std::optional<TRecordBitSet> allowed;
  if (!masterActive_ && FilterActive()) {
    // A lone condition gives its records without a set.
    ParseFilterIfChanged();
    const TSearchOperations& operations = filterParser_->Operations();
    // A filter that parses to one operation lists its records directly without evaluating a set.
    if (operations.size() == 1) {
      std::vector<int32_t> records;
      GetMatchedRecordsArray(operations[0], filterParser_->Options(), records, false);
      if (static_cast<int32_t>(records.size()) <= sparse) {
        FillVisibleSorted(records);
        return;
      }
      allowed.emplace(dataManager_->RecordCount());
      for (const int32_t record : records) allowed->Set(record);
    }
  }
  if (!allowed) allowed = RestrictionSet();
  if (!allowed) {
    // Without restrictions, every entry of the current index is visible in index order.
    visible_.assign(current.records.begin(), current.records.end());
    return;
  }
  if (allowed->Population() <= sparse) {
    std::vector<int32_t> records;
    allowed->ForEach([&](int32_t record) { records.push_back(record); });
    FillVisibleSorted(records);
    return;
  }
  visible_.reserve(static_cast<size_t>(allowed->Population()));
  for (const int32_t record : current.records)
    if (allowed->Test(record)) visible_.push_back(record);
}

void TBrisaDataset::FillVisibleSorted(const std::vector<int32_t>& records) {
  // The sort key is the current index's key, with record number as tie-break, so equal keys keep a
  // fixed order.
  visible_ = records;
  // Sorted by the current key, equal keys by record number.
  const TIndexKeys* keys = dataManager_->Indexes().Keys(currentIndex_);
  // When the index keeps whole encoded keys, those are compared instead of the records.
  if (keys != nullptr && keys->WholeKey()) {
    std::sort(visible_.begin(), visible_.end(), [&](int32_t a, int32_t b) {
      const int result = keys->Compare(keys->Key(a), keys->Key(b));
      return result != 0 ? result < 0 : a < b;
    });
    return;
  }
  // On copies of the records: a record pointer lasts only until the next read.
  const IndexHeaderType& header = dataManager_->Indexes()[currentIndex_].header;
  // Record i's image starts at offset i*size; an index permutation is sorted rather than the
  // images.
  const auto size = static_cast<size_t>(RecordSize());
  std::vector<uint8_t> images(records.size() * size);
  for (size_t i = 0; i < records.size(); ++i)
    std::memcpy(images.data() + i * size, StoredRecord(records[i]), size);
  std::vector<size_t> order(records.size());
  std::iota(order.begin(), order.end(), size_t{0});
  std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    const int result = CompareRecordKeys(header, dataManager_->State(), images.data() + a * size,
                                         images.data() + b * size);
    return result != 0 ? result < 0 : records[a] < records[b];
  });
  for (size_t i = 0; i < order.size(); ++i) visible_[i] = records[order[i]];
}

// The master condition is checked first, then the filter expression, then the OnFilterRecord
// event, and the event is asked only when askEvent is set. The event gets a buffer of
// GetRecordSize bytes: the stored record, then the 4 auto-inc bytes appended after RecordSize,
// with calc fields filled.
bool TBrisaDataset::RecordPassesRestrictions(const uint8_t* record, bool askEvent) {
  TDatasetLock lock(*this);
  if (masterActive_ && !masterParser_->Matches(record)) return false;
  if (FilterActive()) {
    ParseFilterIfChanged();
    if (!filterParser_->Matches(record)) return false;
  }
  if (askEvent && Filtered() && OnFilterRecord) {
    std::vector<char> buffer(static_cast<size_t>(GetRecordSize()));
    std::memcpy(buffer.data(), record, static_cast<size_t>(RecordSize()));
    std::memcpy(buffer.data() + RecordSize(),
                record + dataManager_->State().geometry.AutoIncOffset(), 4);
    GetCalcFields(buffer.data());
    return FilterRecord(buffer.data());
  }
  return true;
}

// ---- the filter

void TBrisaDataset::SetFiltered(bool filtered) {
  TDatasetLock lock(*this);
  if (filtered && cursorOpen_ && Active()) {
    // A bad filter raises here and leaves the dataset unfiltered.
    filterParser_->SetOptions(FilterOptions());
    filterParser_->Parse(Filter());
    filterParsed_ = true;
  }
  // The change is measured before the base class stores the new value, and records are rebuilt
  // only on a real change.
  const bool changed = filtered != Filtered();
  TDataSet::SetFiltered(filtered);
  if (changed && cursorOpen_ && Active()) {
    RefreshVisibleRecords();
    First();
  }
}

void TBrisaDataset::SetFilterText(const std::string& text) {
  TDatasetLock lock(*this);
  if (Filtered() && cursorOpen_ && Active()) {
    filterParser_->SetOptions(FilterOptions());
    filterParser_->Parse(text);  // a bad text raises and keeps the old one
    filterParsed_ = true;
  }
  // The text is stored only after it parsed, while filtered and open.
  TDataSet::SetFilterText(text);
  if (Filtered() && cursorOpen_ && Active()) {
    RefreshVisibleRecords();
    First();
  }
}

void TBrisaDataset::SetFilterOptions(TFilterOptions options) {
  TDatasetLock lock(*this);
  if (Filtered() && cursorOpen_ && Active()) {
    // The options are stored only after the filter has parsed with them.
    filterParser_->SetOptions(options);
    filterParser_->Parse(Filter());
    filterParsed_ = true;
  }
  TDataSet::SetFilterOptions(options);
  if (Filtered() && cursorOpen_ && Active()) {
    RefreshVisibleRecords();
    First();
  }
}

// ---- find first, last, next and prior

void TBrisaDataset::RebuildFindList() {
  findListStale_ = false;
  TFilterOptions options = FilterOptions();
  // Prefix matching only when the expression ends in "*" and one more
  // character (normally the closing quote).
  const std::string& text = Filter();
  if (text.size() < 2 || text[text.size() - 2] != '*') options |= foNoPartialCompare;
  findParser_->SetOptions(options);
  findParser_->Parse(text);
  // Matches are taken over all records but kept in visible order, so the find list holds the
  // visible records that match the filter text.
  const TRecordBitSet found = findParser_->Evaluate();
  findList_.clear();
  for (const int32_t record : visible_)
    if (found.Test(record)) findList_.push_back(record);
  // After a shrink, the index is clamped to the list size; an old index of 7 on a 3-entry list
  // becomes 3, so Prior starts at entry 2.
  findIndex_ = std::min(findIndex_, static_cast<int32_t>(findList_.size()));
}

bool TBrisaDataset::FindRecord(bool restart, bool goForward) {
  TDatasetLock lock(*this);
  CheckBrowseMode();
  SetFound(false);
  SyncWithTable();
  // With blank filter text, or when BDELikeFilter is set and the dataset is unfiltered, finding is
  // plain navigation and found means not at the end moved towards.
  if (IsBlankText(Filter()) || (BDELikeFilter && !Filtered())) {
    if (restart)
      goForward ? First() : Last();
    else
      goForward ? Next() : Prior();
    const bool found = goForward ? !Eof() : !Bof();
    SetFound(found);
    return found;
  }
  // A restart rebuilds the list every time; otherwise the list is rebuilt only when it is stale.
  if (restart) {
    findIndex_ = -1;
    RebuildFindList();
  } else if (findListStale_) {
    RebuildFindList();
  }
  const auto count = static_cast<int32_t>(findList_.size());
  int32_t at = -1, position = -1;
  // Entries whose record is no longer visible give a negative position and are skipped.
  const auto tryEntry = [&](int32_t entry) {
    position = FindVisiblePosition(findList_[static_cast<size_t>(entry)]);
    if (position >= 0) at = entry;
    return position >= 0;
  };
  // On restart only the first entry, or the last one, is tried.
  if (restart && count > 0) {
    tryEntry(goForward ? 0 : count - 1);
  } else if (!restart && goForward) {
    for (int32_t entry = findIndex_ + 1; entry < count && !tryEntry(entry);) ++entry;
  } else if (!restart) {
    // With findIndex_ at -1, the start is -2 and nothing is found going back.
    for (int32_t entry = std::min(findIndex_, count) - 1; entry >= 0 && !tryEntry(entry);) --entry;
  }
  if (at < 0) return false;
  Notify(BeforeScroll);
  findIndex_ = at;
  // The position is set directly and Resync rereads the buffers around it.
  position_ = position;
  Resync(true);
  SetFound(true);
  Notify(AfterScroll);
  return true;
}

// ---- Locate and Lookup

int32_t TBrisaDataset::PrepareAndLocate(const std::string& keyFields, const TVariant& keyValues,
                                        TFilterOptions options) {
  SyncWithTable();
  std::vector<std::string> names;
  SplitFieldNames(keyFields, names);
  if (names.empty()) throw Exception("TBrisaDataset.PrepareAndLocate - no key fields given.");
  TSearchOperations conditions(names.size());
  for (size_t i = 0; i < names.size(); ++i) {
    TSearchOperation& condition = conditions[i];
    condition.FieldName = names[i];
    condition.FieldNo = dataManager_->InternalGetFieldNo(names[i], true);
    condition.Operation = soEqual;
    condition.Partial = (options & foNoPartialCompare) == 0;
    const TVariant* key = &keyValues;
    if (keyValues.IsArray()) {
      if (i >= keyValues.Items().size())
        throw Exception("Variant array index out of bounds: key value " + std::to_string(i) +
                        " of " + std::to_string(keyValues.Items().size()));
      key = &keyValues.Items()[i];
    }
    if (key->IsNull()) return -1;
    PrepareValueBuffer(condition, KeyText(*key), options);
  }
  // Keys are prepared first, so an unsupported key kind still throws with no visible records.
  if (visible_.empty()) return -1;

  // A lone condition without an index: the first visible record that matches.
  if (conditions.size() == 1 && IndexForCondition(*dataManager_, conditions[0], options) < 0) {
    // Scanning in visible order makes the first match the first visible record, with restrictions
    // and the filter event applied.
    for (const int32_t record : visible_)
      if (IsRecordMatches(conditions[0], options, StoredRecord(record)) &&
          RecordPassesRestrictions(StoredRecord(record), true))
        return record;
    return -1;
  }

  // The matches of the most selective condition drive the search, the
  // first that matches at most a twentieth of the records at once; an index
  // tells how many records a condition matches without listing them, and a
  // condition without one counts as matching them all.
  size_t driver = 0;
  std::optional<TIndexRuns> fewest;
  // With 10000 records this is 500: the scan stops at the first condition matching 500 or fewer
  // records, and equal counts keep the earlier condition.
  const int64_t selective = dataManager_->RecordCount() / 20;
  for (size_t i = 0; i < conditions.size() && !(fewest && fewest->Count() <= selective); ++i) {
    std::optional<TIndexRuns> runs = MatchedRuns(conditions[i], options);
    if (runs && (!fewest || runs->Count() < fewest->Count())) {
      fewest = std::move(runs);
      driver = i;
    }
  }
  std::vector<int32_t> bestMatches;
  if (fewest)
    ListRecords(*fewest, bestMatches, false);
  else
    GetMatchedRecordsArray(conditions[driver], options, bestMatches, false);
  // The other conditions (all "=") are checked on the keys of the index
  // that answers them where it keeps keys, else on the record.
  struct KeyCheck {
    const TIndexKeys* keys = nullptr;
    std::string value;
  };
  std::vector<KeyCheck> keyChecks(conditions.size());
  for (size_t i = 0; i < conditions.size(); ++i) {
    const int32_t index = IndexForCondition(*dataManager_, conditions[i], options);
    if (index < 0) continue;
    KeyCheck& check = keyChecks[i];
    check.keys = dataManager_->Indexes().Keys(static_cast<size_t>(index));
    // The condition value is encoded once, and each record's key is then compared with the
    // condition's partial setting.
    if (check.keys != nullptr) check.keys->Encode(conditions[i].Value.data(), check.value);
  }
  const auto holds = [&](size_t i, int32_t record) {
    const KeyCheck& check = keyChecks[i];
    if (check.keys == nullptr) return IsRecordMatches(conditions[i], options, StoredRecord(record));
    return check.keys->Compare(check.value, check.keys->Key(record), conditions[i].Partial) == 0;
  };
  // An OnFilterRecord handler on a filtered dataset forces the restriction check even when the
  // filter text is blank.
  const bool restricted = HasRestrictions() || (Filtered() && OnFilterRecord);
  std::vector<int32_t> kept;
  for (const int32_t record : bestMatches) {
    bool all = true;
    for (size_t i = 0; all && i < conditions.size(); ++i) all = i == driver || holds(i, record);
    if (all && (!restricted || RecordPassesRestrictions(StoredRecord(record), true)))
      kept.push_back(record);
  }
  if (kept.empty()) return -1;
  // For more than 9 records, a walk of the visible list returns the first kept record in visible
  // order. Fewer are compared pairwise in index order.
  if (kept.size() > 9) {
    TRecordBitSet keptSet(dataManager_->RecordCount());
    for (const int32_t record : kept) keptSet.Set(record);
    for (const int32_t record : visible_)
      if (keptSet.Test(record)) return record;
    return -1;
  }
  // The first in the current index's order; among equal keys the first kept.
  int32_t best = kept[0];
  for (size_t i = 1; i < kept.size(); ++i)
    if (TEntryOrder(dataManager_->Indexes(), currentIndex_, kept[i]).Compare(best) < 0) best = kept[i];
  return best;
}

bool TBrisaDataset::Locate(const std::string& keyFields, const TVariant& keyValues,
                           TLocateOptions options) {
  TDatasetLock lock(*this);
  CheckBrowseMode();
  // loCaseInsensitive maps to foCaseInsensitive, and a search without loPartialKey compares whole
  // values.
  TFilterOptions search = 0;
  if (options & loCaseInsensitive) search |= foCaseInsensitive;
  if ((options & loPartialKey) == 0) search |= foNoPartialCompare;
  const int32_t record = PrepareAndLocate(keyFields, keyValues, search);
  if (record < 0) return false;
  Notify(BeforeScroll);
  // The record number is turned into a position; scroll events fire only on success.
  SetPositionByRecNo(record);
  Resync(true);
  Notify(AfterScroll);
  return true;
}

TVariant TBrisaDataset::Lookup(const std::string& keyFields, const TVariant& keyValues,
                               const std::string& resultFields) {
  TDatasetLock lock(*this);
  CheckBrowseMode();
  // Lookup always matches whole values and case-sensitively.
  const int32_t record = PrepareAndLocate(keyFields, keyValues, foNoPartialCompare);
  if (record < 0) return {};
  // The values are read from a copy of the record: the current record
  // does not move and no scroll events fire.
  std::vector<char> buffer(static_cast<size_t>(GetRecordSize()));
  std::memcpy(buffer.data(), StoredRecord(record), static_cast<size_t>(RecordSize()));
  std::memcpy(buffer.data() + RecordSize(),
              buffer.data() + dataManager_->State().geometry.AutoIncOffset(), 4);
  GetCalcFields(buffer.data());
  std::vector<std::string> names;
  SplitFieldNames(resultFields, names);
  std::vector<TVariant> values;
  // The fields are read while pointed at the copy.
  ReadFromBuffer(buffer.data(), [&] {
    for (const std::string& name : names) values.push_back(FieldByName(name).Value());
  });
  // A single result field gives its value, several give an array, and a miss gives an empty
  // variant.
  if (values.size() == 1) return values.front();
  return TVariant(std::move(values));
}

}  // namespace quillo
