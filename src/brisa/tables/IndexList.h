#pragma once
// The indexes of an open table: each a definition and the table's record
// numbers sorted by its key (IndexEntries), kept whole in memory and stored in the index
// file, with the keys of its leading field kept beside the list where the
// field has them. Index 0 is the unique index on the autoinc column. Lists
// that a change did not keep up are marked not Built and sorted when next
// needed.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "brisa/tables/IndexEntries.h"
#include "brisa/tables/IndexHeader.h"
#include "brisa/tables/IndexKeys.h"
#include "brisa/tables/TableState.h"

namespace quillo {

struct TTableIndex {
  IndexHeaderType header;
  IndexEntries records;
  bool Built = false;
  TIndexKeys keys;  // by record number, whether or not the list is Built
};

class TIndexList;

// A record image placed against the records of one index: by the index's
// keys, reading records only where the keys do not decide.
class TEntryOrder {
 public:
  TEntryOrder(TIndexList& list, size_t index, const uint8_t* image);
  // Record recNo of the table, read only if its keys do not decide.
  TEntryOrder(TIndexList& list, size_t index, int32_t recNo);
  // Negative, zero or positive as the image sorts before, with or after
  // record recNo. depth: the step of a binary search, whose first steps
  // keep the records they read for the next searches.
  int Compare(int32_t recNo, int depth = kUnkeptDepth);

  static constexpr int kUnkeptDepth = 1 << 20;

 private:
  const uint8_t* Image();

  TIndexList& list_;
  size_t index_;
  const TIndexKeys* keys_;
  std::string key_;
  int32_t recNo_ = -1;          // whose image is read when first needed
  std::vector<uint8_t> image_;  // a copy: record pointers last until the next read
};

class TIndexList {
 public:
  // The plain image of a record; the pointer stays valid until the next call.
  using RecordReader = std::function<const uint8_t*(int32_t recNo)>;
  // Index-building progress for the datasets: start, finish, percent done.
  using Progress = std::function<void(bool start, bool finish, double percent)>;

  // scanner hands over every record in order, for building whole indexes.
  TIndexList(TTableState& table, RecordReader reader, RecordScanner scanner)
      : table_(table), read_(std::move(reader)), scan_(std::move(scanner)) {}

  // Reads the index file. A damaged or foreign file gives default indexes,
  // a stale one (other ChangeCount) rebuilt lists; neither is an error.
  void LoadIndexes();
  void SaveIndexes();

  // Adds a definition and builds it. orders[k] is "down" for a descending
  // key field, cases[k] "yes" for one without case.
  void InternalAddIndex(const std::string& name, const std::vector<std::string>& fieldNames,
                        bool allDescending, bool allCaseInsensitive, uint8_t options,
                        const std::vector<std::string>& cases,
                        const std::vector<std::string>& orders);
  // Defines and builds an index over a list of field names (separated by
  // ',' or ';'); descending and case-insensitive fields by name or by the
  // options. Saves the index file unless noSave.
  void AddIndex(const std::string& name, const std::string& fieldList, bool noSave,
                const std::string& caseInsensitiveFields, const std::string& descendingFields,
                uint8_t options);
  // A "$_IDX_" index that is never stored; returns its name.
  std::string AddTemporaryIndex(const std::string& fieldList, const std::string& descendingFields,
                                const std::string& caseInsensitiveFields);
  // "@" + AutoIncName on the autoinc column; with autoIndexes also "@@" +
  // name (strings, without case) and "@" + name for every indexable field.
  void CreateDefaultIndexes(bool autoIndexes);
  void Clear() {
    indexes_.clear();
    probeImages_.clear();
  }

  void BuildIndex(size_t index, bool report);
  void BuildAllIndexes();
  void RebuildAllIndexes();

  // Where a record with this image belongs in the index's list.
  int32_t InsertPosition(size_t index, const uint8_t* image);
  // The position of recNo among the first count entries (-1: all), or -1.
  int32_t FindInIndex(size_t index, int32_t recNo, int32_t count = -1);
  // The keys of the index (taken first when they are not held yet), or
  // null when its leading field has none.
  const TIndexKeys* Keys(size_t index);
  // The entries [first, last) of a Built list whose leading field equals
  // that of value (laid out as a record); partial: a string field equals
  // when it begins with value's text. Strings compare with or without case
  // as the index orders them.
  std::pair<int32_t, int32_t> EqualRange(size_t index, const uint8_t* value, bool partial);

  // What is kept of the records' contents follows every change: keys are
  // taken before a change (so none is read half-way through it) and kept
  // up by the three calls after it; Forget drops them all.
  void LoadKeys();
  void RecordAdded(const uint8_t* image);
  void RecordChanged(int32_t recNo, const uint8_t* image);
  // The last record moved into recNo's slot.
  void RecordRemoved(int32_t recNo);
  // Also takes the keys' layout anew, as after the record layout changed.
  void Forget();

  size_t Count() const { return indexes_.size(); }
  TTableIndex& operator[](size_t index) { return indexes_[index]; }
  const TTableIndex& operator[](size_t index) const { return indexes_[index]; }
  // The index named name without regard to case, or -1.
  int32_t Find(const std::string& name) const;

  void SetProgress(Progress progress) { progress_ = std::move(progress); }

 private:
  // Definitions read from the index file's bytes; false when damaged.
  bool ReadDefinitions(const std::string& bytes, int32_t storedCount, size_t& offset,
                       std::vector<TTableIndex>& read) const;
  // The stored lists after the definitions; false when they are stale,
  // short or not a permutation of the records.
  bool ReadLists(const std::string& bytes, size_t offset, int32_t storedChangeCount);
  void Notify(bool start, bool finish, double percent);
  bool IsTableField(const std::string& name) const;
  // A record's image for a search step at this depth: kept for the first
  // steps, read through the table for the rest. Inserts into lists of
  // fields without keys keep copies of the records their first steps
  // reach, which the next inserts reach again.
  const uint8_t* ProbeImage(int32_t recNo, int depth);
  friend class TEntryOrder;
  // The records in the order of a one-field index, sorted by its keys.
  std::vector<int32_t> SortByKeys(size_t index);

  TTableState& table_;
  RecordReader read_;
  RecordScanner scan_;
  std::unordered_map<int32_t, std::vector<uint8_t>> probeImages_;
  Progress progress_;
  std::vector<TTableIndex> indexes_;
  bool progressSuppressed_ = false;
};

}  // namespace quillo
