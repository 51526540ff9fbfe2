/*
 * Keeps the table's indexes: it reads and writes the index file, defines new indexes, sorts each
 * index's list of record numbers, and places or finds records in those lists. LoadIndexes reads
 * the definitions and then the stored lists, and falls back to default indexes or rebuilt lists.
 * SaveIndexes builds any list that is not Built before writing it. Sorting and searching use
 * TIndexKeys bytes of the leading field where it has them, and CompareRecordKeys on record images,
 * got through read_ and scan_, where they do not decide. TEntryOrder carries one image or record
 * through a search, and probeImages_ caches the images that early search steps read; the Record*
 * calls keep the Loaded keys in step with changes to the table.
 */
#include "brisa/tables/IndexList.h"

#include <algorithm>
#include <cstring>

#include "base/Exception.h"
#include "base/LittleEndian.h"
#include "base/ScopeGuard.h"
#include "base/StrUtils.h"
#include "base/TextCase.h"
#include "brisa/container/EngineFile.h"
#include "brisa/tables/EngineError.h"
#include "brisa/tables/FieldTypes.h"
#include "brisa/tables/KeyOrder.h"
#include "brisa/tables/PrefixSort.h"
#include "brisa/tables/SystemStatus.h"

namespace quillo {
namespace {

// Tables of version 4.49 or below allow only kMaxShortIndexName characters; the others allow this
// many.
constexpr size_t kMaxIndexName = 255;
constexpr size_t kMaxShortIndexName = 20;
// Searches keep copies of the records their first steps reach, up to so many.
constexpr int kKeptDepth = 10;
// Once this many images are kept, ProbeImage empties the whole cache and starts again.
constexpr size_t kKeptImages = 8192;
// Steps at kUnkeptDepth, the default depth of TEntryOrder::Compare, must never fall among the kept
// steps.
static_assert(kKeptDepth < TEntryOrder::kUnkeptDepth);

[[noreturn]] void AddError(const std::string& what) {
  throw Exception("Error in TBrisaDataManager.InternalAddIndex - " + what);
}

// True when list holds every record number below count exactly once.
bool IsPermutation(const std::vector<int32_t>& list, int32_t count) {
  // One flag per record number. A number outside [0, count) or one seen twice fails at once;
  // because list is sized to count by its caller, no duplicates also means nothing is missing.
  // Example: {2,0,1} with count 3 passes, {0,0,2} fails.
  std::vector<bool> seen(static_cast<size_t>(count), false);
  for (int32_t recNo : list) {
    if (recNo < 0 || recNo >= count || seen[static_cast<size_t>(recNo)]) return false;
    seen[static_cast<size_t>(recNo)] = true;
  }
  return true;
}

// The first eight bytes of a key as a number (zeros after a shorter key):
// two keys that differ there order as these numbers do.
uint64_t KeyPrefix(std::string_view key) {
  // Big-endian packing: "AB" gives 0x4142000000000000, so comparing the numbers compares the
  // bytes.
  uint64_t prefix = 0;
  for (size_t i = 0; i < 8; ++i)
    prefix = (prefix << 8) | (i < key.size() ? static_cast<uint8_t>(key[i]) : 0u);
  return prefix;
}

}  // namespace

// Linear scan with an ASCII case-insensitive name match; the first match wins.
int32_t TIndexList::Find(const std::string& name) const {
  for (size_t i = 0; i < indexes_.size(); ++i)
    if (SameTextAscii(indexes_[i].header.Name, name)) return static_cast<int32_t>(i);
  return -1;
}

bool TIndexList::ReadDefinitions(const std::string& bytes, int32_t storedCount, size_t& offset,
                                 std::vector<TTableIndex>& read) const {
  // Each definition is checked against the table's field types; field numbers other than
  // kAutoIncFieldNo index fieldHeaders directly.
  const TTableHeader& table = table_.tableHeader;
  for (int32_t i = 0; i < storedCount; ++i) {
    TTableIndex index;
    if (!DecodeIndexHeader(bytes, offset, table.Version, table.FieldCount, index.header))
      return false;
    for (int32_t field : index.header.FieldNumbers)
      if (field != kAutoIncFieldNo &&
          !IsIndexableType(table_.fieldHeaders[static_cast<size_t>(field)].FieldType))
        return false;
    // Marked Built because ReadLists then fills the list; if the lists are not usable,
    // RebuildAllIndexes clears Built again.
    index.Built = true;
    // Keys are laid out for the definition but not Loaded; Keys() loads them when first asked.
    index.keys = TIndexKeys(index.header, table_);
    read.push_back(std::move(index));
  }
  return true;
}

void TIndexList::LoadIndexes() {
  EngineFile& file = *table_.indexFile;
  const TTableHeader& table = table_.tableHeader;
  std::string bytes(static_cast<size_t>(file.Size()), '\0');
  file.Seek(0, SeekOrigin::Beginning);
  file.ReadBuffer(bytes.data(), static_cast<int32_t>(bytes.size()));

  int32_t storedCount = 0;
  // Without a full header, the stored change count is taken to be current, and storedCount stays
  // 0, which leads to default indexes.
  int32_t storedChangeCount = table.ChangeCount;
  if (bytes.size() >= kIndexFileHeaderSize) {
    storedChangeCount = LoadLE<int32_t>(bytes.data());
    storedCount = LoadLE<int32_t>(bytes.data() + 4);
  }
  std::vector<TTableIndex> read;
  size_t offset = kIndexFileHeaderSize;
  // A file without definitions is as good as a damaged one: every table has index 0.
  if (storedCount <= 0 || !ReadDefinitions(bytes, storedCount, offset, read)) {
    // read holds the definitions decoded before any damage. If more than one of them starts with
    // '@', the automatic per-field indexes are made again. An empty or undamaged read gives 0 and
    // only index 0.
    const auto automatic = std::count_if(read.begin(), read.end(), [](const TTableIndex& index) {
      return !index.header.Name.empty() && index.header.Name[0] == '@';
    });
    indexes_.clear();
    CreateDefaultIndexes(automatic > 1);
    // CreateDefaultIndexes has already built each new list; marking them unbuilt and sorting again
    // here is also what reports progress once.
    RebuildAllIndexes();
    if (!table_.ReadOnly) SaveIndexes();
    return;
  }
  indexes_ = std::move(read);
  // Definitions are good; the lists count only if they match this ChangeCount and each is a
  // permutation of the records.
  if (ReadLists(bytes, offset, storedChangeCount)) return;
  RebuildAllIndexes();
  // A writer that stopped before saving the index file leaves it stale: a
  // writable open puts it right at once.
  if (!table_.ReadOnly) SaveIndexes();
}

bool TIndexList::ReadLists(const std::string& bytes, size_t offset, int32_t storedChangeCount) {
  const TTableHeader& table = table_.tableHeader;
  // A different ChangeCount means the table changed after the lists were written.
  if (storedChangeCount != table.ChangeCount) return false;
  // An empty table stores no lists, so the empty lists left by ReadDefinitions are right.
  if (table.RecordCount == 0) return true;
  // Each index's list is RecordCount little-endian int32 values, stored one after another in the
  // order of indexes_.
  const size_t listBytes = static_cast<size_t>(table.RecordCount) * 4;
  std::vector<int32_t> list(static_cast<size_t>(table.RecordCount));
  for (TTableIndex& index : indexes_) {
    if (bytes.size() - offset < listBytes) return false;
    for (int32_t& recNo : list) {
      recNo = LoadLE<int32_t>(bytes.data() + offset);
      offset += 4;
    }
    if (!IsPermutation(list, table.RecordCount)) return false;
    // A list is copied in only after it is checked; an earlier false return leaves partly filled
    // lists, which the caller's rebuild replaces.
    index.records = list;
  }
  return true;
}

void TIndexList::SaveIndexes() {
  const TTableHeader& table = table_.tableHeader;
  std::string bytes;
  // Temporary indexes are left out of both the count and the definitions, so a later load never
  // sees them.
  const auto stored = std::count_if(indexes_.begin(), indexes_.end(), [](const TTableIndex& index) {
    return !index.header.Temporary();
  });
  AppendLE<int32_t>(bytes, table.ChangeCount);
  AppendLE<int32_t>(bytes, static_cast<int32_t>(stored));
  // Only ChangeCount and the count are read back as the header; the definitions start at
  // kIndexFileHeaderSize.
  AppendLE<double>(bytes, table.Version);
  for (const TTableIndex& index : indexes_)
    if (!index.header.Temporary()) EncodeIndexHeader(index.header, table.Version, bytes);
  if (table.RecordCount > 0) {
    for (size_t i = 0; i < indexes_.size(); ++i) {
      if (indexes_[i].header.Temporary()) continue;
      // A list that a change left unbuilt is sorted now, so the stored list is always whole.
      BuildIndex(i, true);
      for (int32_t recNo : indexes_[i].records) AppendLE<int32_t>(bytes, recNo);
    }
  }
  EngineFile& file = *table_.indexFile;
  file.Seek(0, SeekOrigin::Beginning);
  file.WriteBuffer(bytes.data(), static_cast<int32_t>(bytes.size()));
  // Truncates what is left of a longer earlier file, so no stale bytes follow the new lists.
  file.SetSize(static_cast<int32_t>(bytes.size()));
}

void TIndexList::InternalAddIndex(const std::string& name,
                                  const std::vector<std::string>& fieldNames, bool allDescending,
                                  bool allCaseInsensitive, uint8_t options,
                                  const std::vector<std::string>& cases,
                                  const std::vector<std::string>& orders) {
  const size_t maxName = table_.tableHeader.Version <= 4.49 ? kMaxShortIndexName : kMaxIndexName;
  if (name.empty()) AddError("name is empty.");
  if (name.size() > maxName) AddError("name length > .253");
  if (fieldNames.empty()) AddError("empty field name list");
  if (orders.empty()) AddError("empty sort orders list");
  // Names are unique without regard to ASCII case, as Find matches them.
  if (Find(name) >= 0) AddError("index \"" + name + "\" already exists!");

  TTableIndex index;
  index.header = IndexHeaderType::Make(name, fieldNames.size());
  index.header.Options = options;
  index.header.AllDescending = allDescending ? 1 : 0;
  index.header.AllCaseInsensitive = allCaseInsensitive ? 1 : 0;
  for (size_t k = 0; k < fieldNames.size(); ++k) {
    // The autoinc column is not in fieldHeaders, so it gets kAutoIncFieldNo and keeps the header's
    // default direction and case; CompareRecordKeys never reverses it.
    if (SameTextAscii(fieldNames[k], table_.tableHeader.AutoIncName)) {
      index.header.FieldNumbers[k] = kAutoIncFieldNo;
      continue;
    }
    const auto& fields = table_.fieldHeaders;
    const auto field = std::find_if(fields.begin(), fields.end(), [&](const TFieldHeader& f) {
      return SameTextAscii(f.Name, fieldNames[k]);
    });
    if (field == fields.end()) AddError("field \"" + fieldNames[k] + "\" not found!");
    if (!IsIndexableType(field->FieldType)) AddError("unsupported field type!");
    index.header.FieldNumbers[k] = static_cast<int32_t>(field - fields.begin());
    // A field beyond the orders list is ascending; only "down", in any case, makes it descending.
    index.header.SetAscending(k, !(k < orders.size() && SameTextAscii(orders[k], "down")));
    // Ignoring case is applied only to string and wide-string fields, whatever cases says.
    index.header.SetCaseInsensitive(
        k, k < cases.size() && SameTextAscii(cases[k], "yes") &&
               (field->FieldType == ftString || field->FieldType == ftWideString));
  }
  index.keys = TIndexKeys(index.header, table_);
  indexes_.push_back(std::move(index));
  // Built is false, so this sorts the new list now; report lets the progress callback see it.
  BuildIndex(indexes_.size() - 1, true);
}

std::vector<std::string> SplitFieldList(const std::string& list) {
  static const CharSet kSeparators = MakeCharSet(",;");
  std::vector<std::string> names;
  // Words are numbered from 1. Each is trimmed of spaces at both ends, and a word of only spaces
  // is skipped, so "A, ,B" gives {"A","B"}.
  for (int i = 1; i <= WordCount(list, kSeparators); ++i) {
    std::string name = ExtractWord(i, list, kSeparators);
    const size_t first = name.find_first_not_of(' ');
    if (first == std::string::npos) continue;
    name = name.substr(first, name.find_last_not_of(' ') - first + 1);
    names.push_back(std::move(name));
  }
  return names;
}

void TIndexList::AddIndex(const std::string& name, const std::string& fieldList, bool noSave,
                          const std::string& caseInsensitiveFields,
                          const std::string& descendingFields, uint8_t options) {
  const std::vector<std::string> fields = SplitFieldList(fieldList);
  const std::vector<std::string> caseInsensitive = SplitFieldList(caseInsensitiveFields);
  const std::vector<std::string> descending = SplitFieldList(descendingFields);
  // Matches a field name against a list by ASCII case-insensitive equality.
  const auto listed = [](const std::vector<std::string>& list, const std::string& field) {
    return std::any_of(list.begin(), list.end(),
                       [&](const std::string& item) { return SameTextAscii(item, field); });
  };
  std::vector<std::string> cases, orders;
  for (const std::string& field : fields) {
    // Each name is checked before anything is added, so an unknown field leaves the index list
    // unchanged.
    if (!IsTableField(field)) throw BTblException(kErrIndexFieldNotFound, "", {field});
    // The option flags apply to every field; otherwise only the fields listed by name are
    // descending or case-insensitive.
    orders.push_back((options & ixDescending) || listed(descending, field) ? "down" : "up");
    cases.push_back((options & ixCaseInsensitive) || listed(caseInsensitive, field) ? "yes" : "no");
  }
  InternalAddIndex(name, fields, (options & ixDescending) != 0, (options & ixCaseInsensitive) != 0,
                   options, cases, orders);
  if (!noSave) SaveIndexes();
}

std::string TIndexList::AddTemporaryIndex(const std::string& fieldList,
                                          const std::string& descendingFields,
                                          const std::string& caseInsensitiveFields) {
  const std::string name = "$_IDX_" + std::to_string(RandomNameNumber());
  // noSave is true, and SaveIndexes also skips temporary definitions.
  AddIndex(name, fieldList, true, caseInsensitiveFields, descendingFields, 0);
  return name;
}

bool TIndexList::IsTableField(const std::string& name) const {
  if (SameTextAscii(name, table_.tableHeader.AutoIncName)) return true;
  return std::any_of(table_.fieldHeaders.begin(), table_.fieldHeaders.end(),
                     [&](const TFieldHeader& field) { return SameTextAscii(field.Name, name); });
}

void TIndexList::CreateDefaultIndexes(bool autoIndexes) {
  const std::string& autoInc = table_.tableHeader.AutoIncName;
  // Always index 0: unique and ascending on the autoinc column.
  InternalAddIndex("@" + autoInc, {autoInc}, false, false, ixUnique, {"no"}, {"up"});
  if (!autoIndexes) return;
  for (const TFieldHeader& field : table_.fieldHeaders) {
    // Blob and bytes fields get no automatic index; string fields get a case-insensitive "@@"
    // index before their plain "@" index.
    if (IsBlobType(field.FieldType) || field.FieldType == ftBytes) continue;
    if (field.FieldType == ftString || field.FieldType == ftWideString)
      InternalAddIndex("@@" + field.Name, {field.Name}, false, false, ixCaseInsensitive, {"yes"},
                       {"up"});
    InternalAddIndex("@" + field.Name, {field.Name}, false, false, 0, {"no"}, {"up"});
  }
}

void TIndexList::Notify(bool start, bool finish, double percent) {
  // progressSuppressed_ lets RebuildAllIndexes hide the reports of each index.
  if (progress_ && !progressSuppressed_) progress_(start, finish, percent);
}

void TIndexList::BuildIndex(size_t x, bool report) {
  TTableIndex& index = indexes_[x];
  // Built is set before the sort, so an empty table ends up Built with an empty list.
  if (index.Built) return;
  index.Built = true;
  const int32_t count = table_.RecordCount();
  index.records.clear();
  if (count == 0) return;
  if (report) Notify(true, false, 0);
  // Only when the leading field is the whole key can the keys alone give the full order.
  if (index.keys.Served() && index.keys.WholeKey()) {
    index.records = SortByKeys(x);
  } else {
    // The images are copied once so that the sort compares stable bytes
    // however the records cache reuses its pages.
    const size_t size = static_cast<size_t>(table_.RecordSize());
    // Images are placed by record number, so the comparator finds a record's copy at recNo * size.
    std::vector<uint8_t> images(size * static_cast<size_t>(count));
    std::vector<int32_t> order;
    order.reserve(static_cast<size_t>(count));
    scan_([&](int32_t recNo, const uint8_t* record) {
      std::memcpy(images.data() + size * static_cast<size_t>(recNo), record, size);
      order.push_back(recNo);
    });
    // std::sort does not keep the order of records whose keys are equal.
    std::sort(order.begin(), order.end(), [&](int32_t a, int32_t b) {
      return CompareRecordKeys(index.header, table_, images.data() + size * static_cast<size_t>(a),
                               images.data() + size * static_cast<size_t>(b)) < 0;
    });
    index.records = order;
  }
  if (report) Notify(false, true, 100);
}

std::vector<int32_t> TIndexList::SortByKeys(size_t x) {
  // Keys() loads the keys if needed; it is not null here, as BuildIndex calls this only for Served
  // keys and only when count > 0, so Key(0) exists.
  const TIndexKeys& keys = *Keys(x);
  const auto count = static_cast<int32_t>(table_.RecordCount());
  // Sorting on eight bytes of each key held in the entries themselves reads
  // the keys only where those bytes tie. The bytes every key begins with
  // decide nothing, so the eight are taken after them.
  size_t common = keys.Key(0).size();
  // Shrinks the shared prefix to what each key has in common with key 0. Example: keys "\x01ABCD",
  // "\x01ABX" and "\x01AB" give 3, then 3, so the eight-byte prefixes start after "\x01AB". It
  // stops early once common reaches 0.
  for (int32_t recNo = 1; recNo < count && common > 0; ++recNo) {
    const std::string_view key = keys.Key(recNo);
    common = std::min(common, key.size());
    common =
        static_cast<size_t>(std::mismatch(key.begin(), key.begin() + static_cast<ptrdiff_t>(common),
                                          keys.Key(0).begin())
                                .first -
                            key.begin());
  }
  std::vector<PrefixEntry> entries(static_cast<size_t>(count));
  for (int32_t recNo = 0; recNo < count; ++recNo)
    entries[static_cast<size_t>(recNo)] = {KeyPrefix(keys.Key(recNo).substr(common)), recNo};
  // Entries are ascending by prefix. For a descending index, reversing gives descending prefixes,
  // and the runs below are then put in order by Compare, which applies the direction.
  SortByPrefix(entries);
  if (keys.Descending()) std::reverse(entries.begin(), entries.end());
  // Runs of tied prefixes in the order of their whole keys; equal keys in
  // the order of their records.
  for (auto run = entries.begin(); run != entries.end();) {
    const auto end = std::find_if(
        run, entries.end(), [&](const PrefixEntry& entry) { return entry.prefix != run->prefix; });
    if (end - run > 1)
      std::sort(run, end, [&](const PrefixEntry& a, const PrefixEntry& b) {
        const int order = keys.Compare(keys.Key(a.recNo), keys.Key(b.recNo));
        return order != 0 ? order < 0 : a.recNo < b.recNo;
      });
    run = end;
  }
  std::vector<int32_t> order(entries.size());
  for (size_t i = 0; i < entries.size(); ++i) order[i] = entries[i].recNo;
  return order;
}

void TIndexList::BuildAllIndexes() {
  for (size_t i = 0; i < indexes_.size(); ++i) BuildIndex(i, true);
}

void TIndexList::RebuildAllIndexes() {
  // Per-index progress is hidden during the rebuild. The earlier setting is restored afterwards,
  // and a single finish report follows when there are at least two indexes.
  const bool suppressed = progressSuppressed_;
  progressSuppressed_ = true;
  for (TTableIndex& index : indexes_) index.Built = false;
  for (size_t i = 0; i < indexes_.size(); ++i) BuildIndex(i, true);
  progressSuppressed_ = suppressed;
  if (indexes_.size() >= 2 && progress_) progress_(false, true, 100);
}

const TIndexKeys* TIndexList::Keys(size_t x) {
  const TIndexKeys& keys = indexes_[x].keys;
  // Null for a leading field without keys; callers then compare record images.
  if (!keys.Served()) return nullptr;
  if (!keys.Loaded()) LoadKeys();
  return &keys;
}

void TIndexList::LoadKeys() {
  // Every index whose keys are Served but not Loaded is filled in a single scan of the table;
  // Reset makes each Loaded and empty first, so Append fills by record number.
  std::vector<TIndexKeys*> loading;
  for (TTableIndex& index : indexes_) {
    if (!index.keys.Served() || index.keys.Loaded()) continue;
    index.keys.Reset();
    loading.push_back(&index.keys);
  }
  if (loading.empty()) return;
  // On failure each key set being loaded is Forgotten, so none stays Loaded with only some
  // records.
  const UndoOnFailure undo([&] {
    for (TIndexKeys* keys : loading) keys->Forget();
  });
  scan_([&](int32_t, const uint8_t* record) {
    for (TIndexKeys* keys : loading) keys->Append(record);
  });
}

void TIndexList::RecordAdded(const uint8_t* image) {
  // The probe cache stays: an added record changes none of the kept images.
  for (TTableIndex& index : indexes_)
    if (index.keys.Loaded()) index.keys.Append(image);
}

void TIndexList::RecordChanged(int32_t recNo, const uint8_t* image) {
  // Kept images of changed or moved records would be stale, so the whole cache is dropped.
  probeImages_.clear();
  for (TTableIndex& index : indexes_)
    if (index.keys.Loaded()) index.keys.Set(recNo, image);
}

void TIndexList::RecordRemoved(int32_t recNo) {
  probeImages_.clear();
  for (TTableIndex& index : indexes_)
    if (index.keys.Loaded()) index.keys.RemoveByMovingLast(recNo);
}

void TIndexList::Forget() {
  probeImages_.clear();
  // Fresh TIndexKeys are not Loaded; they are laid out anew from the header and the current table
  // layout.
  for (TTableIndex& index : indexes_) index.keys = TIndexKeys(index.header, table_);
}

TEntryOrder::TEntryOrder(TIndexList& list, size_t index, const uint8_t* image)
    : list_(list),
      index_(index),
      keys_(list.Keys(index)),
      image_(image, image + list.table_.RecordSize()) {
  if (keys_ != nullptr) keys_->Encode(image_.data(), key_);
}

TEntryOrder::TEntryOrder(TIndexList& list, size_t index, int32_t recNo)
    : list_(list), index_(index), keys_(list.Keys(index)), recNo_(recNo) {
  // Record numbers run from 0 to RecordCount() - 1.
  if (recNo < 0 || recNo >= list.table_.RecordCount())
    throw Exception("Error in TIndexList - record " + std::to_string(recNo) + " does not exist.");
  // The key is copied into key_, so later changes to the key store do not affect this comparison.
  if (keys_ != nullptr) key_ = keys_->Key(recNo);
}

const uint8_t* TEntryOrder::Image() {
  if (image_.empty()) {
    // Read lazily, so a search that the keys decide never reads the record.
    const uint8_t* record = list_.read_(recNo_);
    image_.assign(record, record + list_.table_.RecordSize());
  }
  return image_.data();
}

int TEntryOrder::Compare(int32_t recNo, int depth) {
  if (keys_ != nullptr) {
    const int result = keys_->Compare(key_, keys_->Key(recNo));
    // When the leading field is not the whole key, equal keys still need the remaining fields,
    // read from the records.
    if (result != 0 || keys_->WholeKey()) return result;
  }
  // Read first: a read after the probe could move the probed record.
  const uint8_t* image = Image();
  return CompareRecordKeys(list_.indexes_[index_].header, list_.table_, image,
                           list_.ProbeImage(recNo, depth));
}

int32_t TIndexList::InsertPosition(size_t x, const uint8_t* image) {
  // The image's key is encoded once and then compared against each probed entry.
  TEntryOrder order(*this, x, image);
  const IndexEntries& records = indexes_[x].records;
  size_t lo = 0, hi = records.size();
  // New records mostly come last (index 0 is in the order they were added).
  if (hi > 0 && order.Compare(records[hi - 1], 0) >= 0) return static_cast<int32_t>(hi);
  // Upper bound: the position after every entry that equals the image, so a new record follows the
  // existing equal ones. depth numbers the steps, and the first kKeptDepth steps use cached
  // images.
  for (int depth = 0; lo < hi; ++depth) {
    const size_t mid = lo + (hi - lo) / 2;
    if (order.Compare(records[mid], depth) < 0)
      hi = mid;
    else
      lo = mid + 1;
  }
  return static_cast<int32_t>(lo);
}

const uint8_t* TIndexList::ProbeImage(int32_t recNo, int depth) {
  // Deep steps reach records that change from one search to the next and are not worth keeping.
  if (depth >= kKeptDepth) return read_(recNo);
  const auto found = probeImages_.find(recNo);
  if (found != probeImages_.end()) return found->second.data();
  const uint8_t* record = read_(recNo);
  if (probeImages_.size() >= kKeptImages) probeImages_.clear();
  std::vector<uint8_t>& kept = probeImages_[recNo];
  kept.assign(record, record + table_.RecordSize());
  return kept.data();
}

// Example: with entries equal to the record at positions 4..6 and recNo at 6, the lower bound
// stops at 4 and the scan checks 4, 5, 6.
int32_t TIndexList::FindInIndex(size_t x, int32_t recNo, int32_t count) {
  const IndexEntries& records = indexes_[x].records;
  // A negative count searches the whole list; a larger count is cut to the list's size.
  const size_t n =
      count < 0 ? records.size() : std::min(records.size(), static_cast<size_t>(count));
  TEntryOrder order(*this, x, recNo);
  // The first entry whose key is not below the record's, then along the
  // run of equal keys.
  size_t lo = 0, hi = n;
  for (int depth = 0; lo < hi; ++depth) {
    const size_t mid = lo + (hi - lo) / 2;
    if (order.Compare(records[mid], depth) > 0)
      lo = mid + 1;
    else
      hi = mid;
  }
  for (size_t i = lo; i < n; ++i) {
    if (records[i] == recNo) return static_cast<int32_t>(i);
    // Depth kUnkeptDepth: the scan along the run reads without filling the cache. The first entry
    // that differs ends the run without a match.
    if (order.Compare(records[i]) != 0) break;
  }
  return -1;
}

std::pair<int32_t, int32_t> TIndexList::EqualRange(size_t x, const uint8_t* value, bool partial) {
  const TTableIndex& index = indexes_[x];
  const TIndexKeys* keys = Keys(x);
  std::string key;
  // The value is encoded as a record image would be, so it compares directly with the stored keys.
  if (keys != nullptr) keys->Encode(value, key);
  const int32_t field = index.header.FieldNumbers[0];
  const bool ignoreCase = index.header.AllCaseInsensitive || index.header.IsCaseInsensitive(0);
  // value against the leading field of an entry, in the index's order.
  const auto compare = [&](size_t at) {
    const int32_t recNo = index.records[at];
    if (keys != nullptr) return keys->Compare(key, keys->Key(recNo), partial);
    const int result = CompareFieldValues(table_, field, value, read_(recNo), ignoreCase, partial);
    // Without keys, CompareFieldValues gives ascending order; it is reversed for a descending
    // leading field, except for autoinc.
    const bool descending =
        field != kAutoIncFieldNo && (!index.header.IsAscending(0) || index.header.AllDescending);
    return descending ? -result : result;
  };
  // The first place in [low, high) where before no longer holds.
  const auto partition = [&](size_t low, size_t high, auto before) {
    while (low < high) {
      const size_t middle = low + (high - low) / 2;
      if (before(compare(middle)))
        low = middle + 1;
      else
        high = middle;
    }
    return static_cast<int32_t>(low);
  };
  // One search down to an equal entry, then its run's two ends.
  size_t low = 0, high = index.records.size();
  while (low < high) {
    const size_t middle = low + (high - low) / 2;
    const int c = compare(middle);
    if (c > 0) {
      low = middle + 1;
    } else if (c < 0) {
      high = middle;
    } else {
      // Left part: the first entry not before the value begins the run. Right part: the first
      // entry after the value ends it. Example: entries 3,5,5,5,7 against 5 give {1,4}.
      return {partition(low, middle, [](int r) { return r > 0; }),
              partition(middle + 1, high, [](int r) { return r >= 0; })};
    }
  }
  // No equal entry: an empty range at the place where the value would go.
  return {static_cast<int32_t>(low), static_cast<int32_t>(low)};
}

}  // namespace quillo
