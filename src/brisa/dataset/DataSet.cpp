/*
 * Implements the dataset base's lifecycle, navigation, bookmark and state-buffer logic over the
 * concrete dataset's virtual operations. Every read goes through Fetch, which reads into the
 * scratch buffer and swaps it into the current slot only on success. hasRecord_, bof_ and eof_ are
 * kept in step with the current buffer. Open, First and Last clear hasRecord_ before reading, so
 * the concrete dataset starts from where the cursor was placed rather than returning to the old
 * record. Browse-only verbs call CheckBrowseMode first, which ends any pending edit, insert or
 * set-key state.
 */
#include "brisa/dataset/DataSet.h"

#include <utility>

#include "base/ScopeGuard.h"
#include "brisa/dataset/DbErrors.h"

namespace quillo {

namespace {

// One handler for the whole process, held in a function-local static so it exists before first use
// from any dataset.
TDataSet::TExceptionHandler& ApplicationExceptionHandler() {
  static TDataSet::TExceptionHandler handler;
  return handler;
}

}  // namespace

TDataSet::TDataSet(TComponent* owner) : TComponent(owner) {}

TDataSet::~TDataSet() = default;

void TDataSet::DatabaseError(const std::string& message) const {
  // With Name "Orders", the message "Record not found" becomes "Orders: Record not found"; an
  // unnamed dataset raises the bare message.
  throw EDatabaseError(Name().empty() ? message : Name() + ": " + message);
}

void TDataSet::CheckActive() const {
  if (!Active()) DatabaseError("Cannot perform this operation on a closed dataset");
}

void TDataSet::SetApplicationExceptionHandler(TExceptionHandler handler) {
  ApplicationExceptionHandler() = std::move(handler);
}

void TDataSet::InternalHandleException() {
  const std::exception_ptr error = std::current_exception();
  // Called outside a catch there is no current exception, and nothing is done.
  if (!error) return;
  if (!ApplicationExceptionHandler()) std::rethrow_exception(error);
  ApplicationExceptionHandler()(error);
}

// ---- lifecycle

void TDataSet::Open() {
  if (Active()) return;
  Notify(BeforeOpen);
  {
    // If any step of opening throws, the dataset is returned to closed: the cursor is closed if it
    // got opened, buffers are freed and default fields are dropped.
    const UndoOnFailure undo([&] {
      state_ = dsInactive;
      hasRecord_ = false;
      if (IsCursorOpen()) InternalClose();
      FreeBuffers();
      DestroyDefaultFields();
    });
    InternalOpen();
    AllocateBuffers();
    state_ = dsBrowse;
    hasRecord_ = false;
    InternalFirst();
    // The first record is read with gmNext after InternalFirst; when none comes back, Eof is set
    // and, since hasRecord_ stays false, IsEmpty is true and AfterScroll is skipped.
    eof_ = Fetch(TGetMode::gmNext) != TGetResult::grOK;
    bof_ = true;
  }
  Notify(AfterOpen);
  if (!IsEmpty()) Notify(AfterScroll);
}

void TDataSet::Close() {
  if (!Active()) return;
  Notify(BeforeClose);
  // A pending edit or insert is cancelled while the buffers and cursor still exist, before the
  // state becomes inactive.
  if (state_ == dsEdit || state_ == dsInsert) InternalCancel();
  state_ = dsInactive;
  hasRecord_ = false;
  bof_ = eof_ = true;
  modified_ = false;
  InternalClose();
  FreeBuffers();
  DestroyDefaultFields();
  Notify(AfterClose);
}

void TDataSet::AllocateBuffers() {
  activeBuffer_ = AllocRecordBuffer();
  scratchBuffer_ = AllocRecordBuffer();
  savedBuffer_ = AllocRecordBuffer();
}

void TDataSet::FreeBuffers() {
  for (char** buffer : {&activeBuffer_, &scratchBuffer_, &savedBuffer_})
    if (*buffer) FreeRecordBuffer(*buffer);
  // stateBuffer_ only borrows a buffer named by TempState, so it is cleared but not freed.
  activeBuffer_ = scratchBuffer_ = savedBuffer_ = stateBuffer_ = nullptr;
}

// ---- navigation

TGetResult TDataSet::Fetch(TGetMode mode) {
  const TGetResult result = GetRecord(scratchBuffer_, mode, false);
  if (result == TGetResult::grOK) {
    // On failure the scratch buffer holds a partial read and the current record stays where it
    // was.
    std::swap(scratchBuffer_, activeBuffer_);
    hasRecord_ = true;
  }
  return result;
}

void TDataSet::First() {
  CheckBrowseMode();
  Notify(BeforeScroll);
  hasRecord_ = false;
  InternalFirst();
  eof_ = Fetch(TGetMode::gmNext) != TGetResult::grOK;
  bof_ = true;
  Notify(AfterScroll);
}

void TDataSet::Last() {
  CheckBrowseMode();
  Notify(BeforeScroll);
  hasRecord_ = false;
  InternalLast();
  bof_ = Fetch(TGetMode::gmPrior) != TGetResult::grOK;
  eof_ = true;
  Notify(AfterScroll);
}

int TDataSet::MoveBy(int distance) {
  CheckBrowseMode();
  Notify(BeforeScroll);
  int moved = 0;
  // Moving toward an edge already reached does nothing and returns 0. For example, MoveBy(3) with
  // two records after the current one returns 2, sets Eof and leaves the last record current.
  if ((distance > 0 && !eof_) || (distance < 0 && !bof_)) {
    bof_ = eof_ = false;
    for (; distance > 0; --distance, ++moved) {
      if (Fetch(TGetMode::gmNext) != TGetResult::grOK) {
        eof_ = true;
        break;
      }
    }
    for (; distance < 0; ++distance, --moved) {
      if (Fetch(TGetMode::gmPrior) != TGetResult::grOK) {
        bof_ = true;
        break;
      }
    }
  }
  Notify(AfterScroll);
  return moved;
}

int TDataSet::RecNo() {
  CheckActive();
  return GetRecNo();
}

void TDataSet::SetRecNo(int) {}

int TDataSet::RecordCount() {
  CheckActive();
  return GetRecordCount();
}

void TDataSet::Resync(bool exact) {
  // Exact mode clears hasRecord_ so that the current-record fetch reads where the cursor now is;
  // the guard restores the flag if the record is not found.
  if (exact) {
    // The cursor was moved on purpose: the concrete dataset must not find
    // its way back to the record in ActiveBuffer.
    const bool hadRecord = std::exchange(hasRecord_, false);
    const UndoOnFailure undo([&] { hasRecord_ = hadRecord; });
    if (Fetch(TGetMode::gmCurrent) != TGetResult::grOK) DatabaseError("Record not found");
  } else if (Fetch(TGetMode::gmCurrent) != TGetResult::grOK &&
             Fetch(TGetMode::gmNext) != TGetResult::grOK &&
             Fetch(TGetMode::gmPrior) != TGetResult::grOK) {
    hasRecord_ = false;
    bof_ = eof_ = true;
    return;
  }
  bof_ = eof_ = false;
}

void TDataSet::Refresh() {
  CheckBrowseMode();
  // The cursor is placed on the current record first so that the refreshed read finds the same
  // record again.
  if (hasRecord_) InternalSetToRecord(activeBuffer_);
  InternalRefresh();
  Resync(false);
}

void TDataSet::CheckBrowseMode() {
  CheckActive();
  switch (state_) {
    case dsEdit:
    case dsInsert:
      // An edit with changes is posted and one without changes is cancelled, so leaving browse
      // mode never drops a change.
      if (modified_)
        Post();
      else
        Cancel();
      break;
    case dsSetKey:
      state_ = dsBrowse;
      break;
    default:
      break;
  }
}

// ---- bookmarks

TBookmark TDataSet::GetBookmark() {
  // An inactive or empty dataset, or one without bookmarks, gives an empty bookmark, which
  // GotoBookmark ignores.
  if (!Active() || !hasRecord_ || BookmarkSize <= 0) return {};
  TBookmark bookmark(static_cast<size_t>(BookmarkSize), '\0');
  GetBookmarkData(activeBuffer_, bookmark.data());
  return bookmark;
}

void TDataSet::GotoBookmark(const TBookmark& bookmark) {
  if (bookmark.empty()) return;
  CheckBrowseMode();
  // The size must match the BookmarkSize the concrete dataset set at open, since its bytes are
  // copied to the cursor unchecked.
  if (bookmark.size() != static_cast<size_t>(BookmarkSize)) DatabaseError("Invalid bookmark");
  Notify(BeforeScroll);
  InternalGotoBookmark(bookmark.data());
  Resync(true);
  Notify(AfterScroll);
}

bool TDataSet::BookmarkValid(const TBookmark&) {
  return false;
}

int TDataSet::CompareBookmarks(const TBookmark& bookmark1, const TBookmark& bookmark2) {
  if (bookmark1.empty() || bookmark2.empty())
    return bookmark1.empty() == bookmark2.empty() ? 0 : bookmark1.empty() ? 1 : -1;
  const int order = bookmark1.compare(bookmark2);
  return order < 0 ? -1 : order > 0 ? 1 : 0;
}

// ---- buffers by state

char* TDataSet::ActiveRecordBuffer() {
  switch (state_) {
    case dsBrowse:
      // While browsing an empty dataset there is no record to read or write, so fields get no
      // buffer.
      return hasRecord_ ? activeBuffer_ : nullptr;
    case dsEdit:
    case dsInsert:
    case dsSetKey:
    case dsNewValue:
      return activeBuffer_;
    case dsCalcFields:
    case dsFilter:
    case dsInternalCalc:
      return stateBuffer_;
    default:
      return nullptr;
  }
}

bool TDataSet::FilterRecord(char* buffer) {
  // Without Filtered or a handler every record is accepted. Otherwise TempState exposes the
  // candidate buffer to the fields under dsFilter only for the handler's call.
  if (!filtered_ || !OnFilterRecord) return true;
  TempState filtering(*this, dsFilter, buffer);
  bool accept = true;
  OnFilterRecord(*this, accept);
  return accept;
}

void TDataSet::ReadFromBuffer(char* buffer, const std::function<void()>& read) {
  // dsFilter is reused so that ActiveRecordBuffer returns the given buffer; the previous state and
  // buffer come back when read returns or throws.
  TempState reading(*this, dsFilter, buffer);
  read();
}

std::unique_ptr<TStream> TDataSet::CreateBlobStream(TField& field, TBlobStreamMode) {
  // DatabaseError never returns, so nothing needs to be returned here.
  DatabaseError("Field '" + field.FieldName() + "' has no blob stream in this dataset");
}

}  // namespace quillo
