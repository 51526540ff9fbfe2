/*
 * Implements the dataset's editing verbs: entering edit or insert, posting, cancelling and
 * deleting. Insert and Append share StartInsert, which parks the current record in savedBuffer_
 * and remembers hasRecord_ in hadRecord_. Cancel swaps that record back. Post and Delete return to
 * browse state and re-read the cursor with an inexact Resync, so the dataset lands on the posted
 * record or a neighbour.
 */
#include <utility>

#include "base/ScopeGuard.h"
#include "brisa/dataset/DataSet.h"

namespace quillo {

void TDataSet::CheckCanModify() {
  if (!GetCanModify()) DatabaseError("Cannot modify a read-only dataset");
}

void TDataSet::Edit() {
  if (state_ == dsEdit || state_ == dsInsert) return;
  CheckBrowseMode();
  // Editing an empty dataset becomes an insert, since there is no record to change.
  if (!hasRecord_) {
    Insert();
    return;
  }
  CheckCanModify();
  Notify(BeforeEdit);
  InternalEdit();
  state_ = dsEdit;
  modified_ = false;
  Notify(AfterEdit);
}

void TDataSet::Insert() {
  StartInsert(bfInserted);
}

void TDataSet::Append() {
  StartInsert(bfEOF);
}

void TDataSet::StartInsert(TBookmarkFlag flag) {
  CheckBrowseMode();
  CheckCanModify();
  Notify(BeforeInsert);
  Notify(BeforeScroll);
  InternalInsert();
  // The current record waits in savedBuffer_ until the insert ends.
  std::swap(activeBuffer_, savedBuffer_);
  hadRecord_ = hasRecord_;
  InternalInitRecord(activeBuffer_);
  ClearCalcFields(activeBuffer_);
  SetBookmarkFlag(activeBuffer_, flag);
  state_ = dsInsert;
  modified_ = false;
  bof_ = false;
  // Append marks the new record as at the end with Eof true, while Insert places it with Eof
  // false.
  eof_ = flag == bfEOF;
  {
    // If InitNewRecord or OnNewRecord throws, the insert is cancelled and the previous record
    // returns as current.
    const UndoOnFailure undo([&] { Cancel(); });
    InitNewRecord();
    Notify(OnNewRecord);
  }
  Notify(AfterInsert);
  Notify(AfterScroll);
}

void TDataSet::Post() {
  CheckActive();
  if (state_ == dsSetKey) {
    state_ = dsBrowse;
    return;
  }
  if (state_ != dsEdit && state_ != dsInsert) return;
  Notify(BeforePost);
  InternalPost();
  state_ = dsBrowse;
  modified_ = false;
  Resync(false);
  Notify(AfterPost);
}

void TDataSet::Cancel() {
  if (state_ != dsEdit && state_ != dsInsert) {
    if (state_ == dsSetKey) state_ = dsBrowse;
    return;
  }
  Notify(BeforeCancel);
  InternalCancel();
  const bool inserting = state_ == dsInsert;
  state_ = dsBrowse;
  modified_ = false;
  if (inserting) {
    std::swap(activeBuffer_, savedBuffer_);
    hasRecord_ = hadRecord_;
  }
  // The cursor is placed back on the restored record before it is re-read; with no record the
  // dataset is empty at both ends.
  if (hasRecord_) {
    InternalSetToRecord(activeBuffer_);
    Resync(false);
  } else {
    bof_ = eof_ = true;
  }
  Notify(AfterCancel);
}

void TDataSet::Delete() {
  CheckActive();
  // Deleting a record that is being inserted only discards it, since it was never stored.
  if (state_ == dsInsert) {
    Cancel();
    return;
  }
  if (!hasRecord_) DatabaseError("Cannot perform this operation on an empty dataset");
  CheckCanModify();
  Notify(BeforeDelete);
  Notify(BeforeScroll);
  InternalDelete();
  state_ = dsBrowse;
  modified_ = false;
  // After the delete the inexact Resync moves to the next record, or the prior one, or leaves the
  // dataset empty.
  Resync(false);
  Notify(AfterDelete);
  Notify(AfterScroll);
}

}  // namespace quillo
