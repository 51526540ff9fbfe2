/*
 * Finds records by key values for Locate and Lookup, and changes filtering settings. ScanForKeys
 * walks the dataset from its start into a spare record buffer, comparing every key field with its
 * key value, and on a match leaves the found record active and the previous one saved; Locate then
 * keeps the found record and fires the scroll events, while Lookup reads its result fields and
 * puts the previous record back through RestoreAfterScan. The filter setters leave edit modes
 * first and refetch from the first record once the change applies.
 */
#include <utility>

#include "base/ScopeGuard.h"
#include "base/TextCase.h"
#include "brisa/dataset/DataSet.h"

namespace quillo {

namespace {

// Blob types count as text, so their contents compare as strings.
bool IsTextType(TFieldType type) {
  return type == ftString || type == ftWideString || type == ftBytes || IsBlobType(type);
}

bool IsWholeNumberType(TFieldType type) {
  return type == ftSmallint || type == ftInteger || type == ftWord || type == ftAutoInc ||
         type == ftLargeint;
}

// With loPartialKey the key only has to be a prefix; a value shorter than the key falls through to
// the full comparison and fails.
bool TextMatches(const std::string& value, const std::string& key, TLocateOptions options) {
  if ((options & loPartialKey) && value.size() >= key.size()) {
    const std::string_view prefix(value.data(), key.size());
    return (options & loCaseInsensitive) ? SameTextAscii(prefix, key) : prefix == key;
  }
  return (options & loCaseInsensitive) ? SameTextAscii(value, key) : value == key;
}

bool KeyMatches(const TField& field, const TVariant& key, TLocateOptions options) {
  // A null key matches only a null field, and a null field matches no other key.
  if (key.IsNull()) return field.IsNull();
  if (field.IsNull()) return false;
  // A string key forces text comparison whatever the field type, so "12" against an integer field
  // compares the field's text form.
  if (IsTextType(field.DataType()) || key.GetKind() == TVariant::Kind::String)
    return TextMatches(field.AsString(), key.AsString(), options);
  switch (key.GetKind()) {
    case TVariant::Kind::Boolean:
      return field.AsBoolean() == key.AsBoolean();
    case TVariant::Kind::Integer:
      // Integer keys compare exactly as 64-bit values on whole-number fields and as floating point
      // on any other field.
      if (IsWholeNumberType(field.DataType())) return field.AsLargeInt() == key.AsInteger();
      return field.AsFloat() == key.AsFloat();
    case TVariant::Kind::DateTime:
      return field.AsDateTime() == key.AsDateTime();
    default:
      return field.AsFloat() == key.AsFloat();
  }
}

std::vector<std::string_view> SplitNames(std::string_view names) {
  std::vector<std::string_view> parts;
  while (!names.empty()) {
    const size_t end = names.find(';');
    parts.push_back(names.substr(0, end));
    if (end == std::string_view::npos) break;
    names.remove_prefix(end + 1);
  }
  return parts;
}

}  // namespace

// Key fields are resolved first, so an unknown name raises before the cursor moves.
bool TDataSet::ScanForKeys(const std::string& keyFields, const TVariant& keyValues,
                           TLocateOptions options) {
  std::vector<const TField*> fields;
  for (std::string_view name : SplitNames(keyFields)) fields.push_back(&FieldByName(name));
  if (fields.empty()) DatabaseError("No key fields given");
  std::vector<TVariant> keys;
  // A single field takes a plain value; otherwise an array with at least one item per field is
  // needed, and extra items are ignored.
  if (fields.size() == 1 && !keyValues.IsArray())
    keys.push_back(keyValues);
  else if (keyValues.IsArray() && keyValues.Items().size() >= fields.size())
    keys = keyValues.Items();
  else
    DatabaseError("Too few key values for fields '" + keyFields + "'");

  const bool hadRecord = hasRecord_;
  // Scanning fetches into the other buffer, so the current record stays intact in savedBuffer_
  // while hasRecord_ is false.
  std::swap(activeBuffer_, savedBuffer_);
  hasRecord_ = false;
  {
    // If a fetch or a comparison raises, the guard puts the previous record back before the error
    // leaves.
    const UndoOnFailure undo([&] { RestoreAfterScan(hadRecord); });
    InternalFirst();
    while (Fetch(TGetMode::gmNext) == TGetResult::grOK) {
      bool all = true;
      for (size_t i = 0; all && i < fields.size(); ++i)
        all = KeyMatches(*fields[i], keys[i], options);
      // Returns with the buffers still swapped: the caller must either keep the found record or
      // call RestoreAfterScan.
      if (all) return true;
    }
  }
  // No match: the previous record becomes current again.
  RestoreAfterScan(hadRecord);
  return false;
}

void TDataSet::RestoreAfterScan(bool hadRecord) {
  std::swap(activeBuffer_, savedBuffer_);
  hasRecord_ = hadRecord;
  // The underlying cursor is repositioned only when there was a record before the scan.
  if (hasRecord_) InternalSetToRecord(activeBuffer_);
}

bool TDataSet::Locate(const std::string& keyFields, const TVariant& keyValues,
                      TLocateOptions options) {
  CheckBrowseMode();
  if (!ScanForKeys(keyFields, keyValues, options)) return false;
  // Before-scroll sees the record being left.
  std::swap(activeBuffer_, savedBuffer_);
  // BeforeScroll runs with the old record active; the swap that follows makes the found record
  // current again.
  Notify(BeforeScroll);
  std::swap(activeBuffer_, savedBuffer_);
  InternalSetToRecord(activeBuffer_);
  // The found record lies inside the data, so neither end flag holds.
  bof_ = eof_ = false;
  Notify(AfterScroll);
  return true;
}

TVariant TDataSet::Lookup(const std::string& keyFields, const TVariant& keyValues,
                          const std::string& resultFields) {
  CheckBrowseMode();
  const bool hadRecord = hasRecord_;
  // Options 0 make the match exact and case-sensitive.
  if (!ScanForKeys(keyFields, keyValues, 0)) return {};
  std::vector<TVariant> values;
  {
    const UndoOnFailure undo([&] { RestoreAfterScan(hadRecord); });
    for (std::string_view name : SplitNames(resultFields))
      values.push_back(FieldByName(name).Value());
  }
  RestoreAfterScan(hadRecord);
  // One result name gives a plain value and several give an array; no match gives an empty
  // variant.
  return values.size() == 1 ? values.front() : TVariant(std::move(values));
}

bool TDataSet::FindRecord(bool, bool) {
  CheckBrowseMode();
  found_ = false;
  return false;
}

void TDataSet::SetFiltered(bool filtered) {
  if (filtered == filtered_) return;
  // Leaves edit or insert mode before the filter changes, and First refetches so the new filter
  // applies at once.
  if (Active()) CheckBrowseMode();
  filtered_ = filtered;
  if (Active()) First();
}

void TDataSet::SetFilterText(const std::string& text) {
  // Text and options only affect records while filtering is on, so only then are the mode check
  // and refetch done.
  if (Active() && filtered_) CheckBrowseMode();
  filterText_ = text;
  if (Active() && filtered_) First();
}

void TDataSet::SetFilterOptions(TFilterOptions options) {
  if (Active() && filtered_) CheckBrowseMode();
  filterOptions_ = options;
  if (Active() && filtered_) First();
}

}  // namespace quillo
