/*
 * Drives a table through virtual operations and keeps the state, buffers, fields and events that
 * its users see. Records are fetched into spare_ and swapped into current_ on success, so a failed
 * fetch leaves the shown record intact. Because the table's cursor can drift from that record,
 * cursorOnCurrent_ tracks whether they agree, and UpdateCursorPos restores the match before work
 * that depends on it. Moves first settle a pending edit through CheckBrowseMode; Post, Cancel and
 * Delete end with Resync, except where nothing is left to show.
 */
#include "platform/db/DataSet.h"

#include <utility>

#include "platform/rtl/ScopeExit.h"
#include "platform/rtl/StringList.h"

using rtl::TScopeExit;

int TFieldDefs::IndexOf(const std::string& name) const {
    // Names compare without regard to case, and the first match wins when two definitions share a
    // name.
    for (std::size_t i = 0; i < defs_.size(); ++i)
        if (rtl::AnsiCompareText(defs_[i].Name(), name) == 0) return int(i);
    return -1;
}

TDataSet::TDataSet() = default;

TDataSet::~TDataSet() {
    // The table component closes in its own destructor (DestroyClose); the virtual
    // operations are gone by now, so only the framework's own objects remain to free.
    fields_.clear();
}

void TDataSet::DatabaseErrorClosed() {
    throw EDatabaseError("Cannot perform this operation on a closed dataset");
}

void TDataSet::CheckActive() const {
    if (!Active()) DatabaseErrorClosed();
}

void TDataSet::SetActive(bool value) {
    // Setting the present value again fires no events. A Before handler that throws stops the
    // change before anything has been touched.
    if (value == Active()) return;
    if (value) {
        Fire(BeforeOpen_);
        DoOpen();
        Fire(AfterOpen_);
        Fire(AfterScroll_);
    } else {
        Fire(BeforeClose_);
        DoClose(true);
    }
}

void TDataSet::DoOpen() {
    // Runs on every exit until Release, so a throw from any step below leaves the dataset closed,
    // without buffers or fields.
    TScopeExit failed([this] {
        FreeBuffers();
        state_ = TDataSetState::dsInactive;
        recordCount_ = 0;
        try {
            CloseTable();
        } catch (...) {
            // The open's own failure is the one the caller needs to see.
        }
        DestroyFields();
    });
    OpenTable();
    current_ = NewRecordBuffer();
    spare_ = NewRecordBuffer();
    state_ = TDataSetState::dsBrowse;
    modified_ = false;
    MoveBeforeFirst();
    recordCount_ = 0;
    // recordCount_ counts the records held in current_, not those in the table, so it is only 0 or
    // 1. An empty table opens with bof_ and eof_ both true.
    if (FetchInto(FetchNext, true)) {
        bof_ = true;
        eof_ = false;
    } else {
        bof_ = eof_ = true;
    }
    failed.Release();
}

void TDataSet::DoClose(bool fireEvents) {
    // An edit in progress is left without storing it.
    state_ = TDataSetState::dsBrowse;
    modified_ = false;
    FreeBuffers();
    recordCount_ = 0;
    cursorOnCurrent_ = false;
    bof_ = eof_ = true;
    // Set before CloseTable, so the dataset counts as closed even when that call throws;
    // AfterClose_ is then not fired.
    state_ = TDataSetState::dsInactive;
    {
        // A close that fails to write still leaves no field objects behind.
        TScopeExit fieldsGone([this] { DestroyFields(); });
        CloseTable();
    }
    if (fireEvents) Fire(AfterClose_);
}

// Has to be called while the derived object still exists, since DoClose reaches virtual
// operations. It fires no events, and does nothing when the dataset is already closed.
void TDataSet::DestroyClose() noexcept {
    if (!Active()) return;
    try {
        DoClose(false);
    } catch (...) {
        // Nobody is left to tell; the table has released its resources all the same.
    }
}

// Each pointer is cleared even if its disposal throws, so a second call finds nothing to free
// twice.
void TDataSet::FreeBuffers() noexcept {
    for (TRecordBuffer* b : {&current_, &spare_}) {
        if (*b) {
            try {
                DisposeRecordBuffer(*b);
            } catch (...) {}
            *b = nullptr;
        }
    }
}

// Fetches into the spare buffer; on success the spare becomes the current buffer.
bool TDataSet::FetchInto(TFetchMode mode, bool check) {
    // Dropped before the fetch because even a failed one may have moved the table's cursor.
    cursorOnCurrent_ = false;
    if (FetchRecord(spare_, mode, check) != FetchOk) return false;
    std::swap(current_, spare_);
    recordCount_ = 1;
    cursorOnCurrent_ = true;
    return true;
}

TRecordBuffer TDataSet::ActiveBuffer() const {
    if (!Active()) return nullptr;
    // An insert into an empty table has recordCount_ 0, yet its blank record in current_ must be
    // reachable for editing.
    if (recordCount_ == 0 && state_ != TDataSetState::dsInsert) return nullptr;
    return current_;
}

// Puts the table's cursor back onto the record that the current buffer shows.
void TDataSet::UpdateCursorPos() {
    // With no record shown there is no position to restore, and the flag in current_ would mean
    // nothing.
    if (cursorOnCurrent_ || recordCount_ == 0) return;
    switch (ReadBookmarkFlag(current_)) {
    case bfBOF: MoveBeforeFirst(); break;
    case bfEOF: MoveAfterLast(); break;
    case bfInserted: return;  // not in the table yet: there is nothing to stand on
    default: MoveToBufferRecord(current_); break;
    }
    cursorOnCurrent_ = true;
}

void TDataSet::Resync() {
    // Tries the record under the cursor, then the one after it, then the one before. Only when all
    // three fail is the dataset treated as empty.
    if (FetchInto(FetchCurrent, false) || FetchInto(FetchNext, false) ||
        FetchInto(FetchPrior, false)) {
        // Cleared even if the record found is the first or last; the next Step in that direction
        // finds out by a failed fetch.
        bof_ = eof_ = false;
    } else {
        recordCount_ = 0;
        bof_ = eof_ = true;
    }
}

void TDataSet::CheckBrowseMode() {
    CheckActive();
    if (state_ == TDataSetState::dsEdit || state_ == TDataSetState::dsInsert) {
        // An untouched insert is cancelled, so merely moving away does not store a blank record.
        if (modified_)
            Post();
        else
            Cancel();
    }
}

// First and Last: from before the first (after the last) record, fetch towards the other end.
void TDataSet::MoveToEnd(bool first) {
    CheckBrowseMode();
    Fire(BeforeScroll_);
    if (first)
        MoveBeforeFirst();
    else
        MoveAfterLast();
    // Success sets just the flag of the end moved to. In a table of one record, First gives bof_
    // true and eof_ false, and it takes a Next to raise eof_.
    if (FetchInto(first ? FetchNext : FetchPrior, true)) {
        bof_ = first;
        eof_ = !first;
    } else {
        recordCount_ = 0;
        bof_ = eof_ = true;
    }
    Fire(AfterScroll_);
}

// Next and Prior: nothing at that end already; a fetch that finds nothing reaches the end.
void TDataSet::Step(bool forward) {
    CheckBrowseMode();
    if (forward ? eof_ : bof_) return;
    Fire(BeforeScroll_);
    // Needed after a fetch that ran off the end. With record 5 of 5 shown, Next fails and raises
    // eof_ while 5 stays in current_; Prior then returns the cursor to 5 before fetching 4.
    UpdateCursorPos();
    if (FetchInto(forward ? FetchNext : FetchPrior, true))
        (forward ? bof_ : eof_) = false;
    else
        (forward ? eof_ : bof_) = true;
    Fire(AfterScroll_);
}

int TDataSet::RecNo() {
    CheckActive();
    // The number is asked of the table, so its cursor must first stand on the record shown.
    UpdateCursorPos();
    return RecordNumber();
}

void TDataSet::SetRecNo(int value) {
    CheckBrowseMode();
    Fire(BeforeScroll_);
    SetRecordNumber(value);
    Fire(AfterScroll_);
}

int TDataSet::RecordCount() {
    CheckActive();
    // The table's own total, unrelated to the member recordCount_.
    return TotalRecords();
}

// Runs body until it succeeds or the handler gives up. Without a handler the action stays daFail
// and the original exception goes on; daAbort returns as if nothing had failed, and any other
// action runs body again from its start. Exceptions other than EDatabaseError pass straight
// through.
template <class Body>
void TDataSet::WithErrorEvent(const TDataSetErrorEvent& event, Body body) {
    for (;;) {
        try {
            body();
            return;
        } catch (EDatabaseError& error) {
            TDataAction action = TDataAction::daFail;
            if (event) event(*this, error, action);
            if (action == TDataAction::daFail) throw;
            if (action == TDataAction::daAbort) return;
        }
    }
}

void TDataSet::Edit() {
    CheckActive();
    if (state_ == TDataSetState::dsEdit || state_ == TDataSetState::dsInsert) return;
    // With no record to edit, Edit starts a new one instead.
    if (recordCount_ == 0) {
        Insert();
        return;
    }
    WithErrorEvent(OnEditError_, [this] {
        Fire(BeforeEdit_);
        UpdateCursorPos();
        // Set only after the handler and the cursor move have succeeded, so a failure in either
        // leaves the dataset browsing.
        state_ = TDataSetState::dsEdit;
        modified_ = false;
        Fire(AfterEdit_);
    });
}

// Insert and Append share this path, so nothing here tells SaveActiveRecord which of them began
// the record.
void TDataSet::BeginInsertAppend() {
    CheckBrowseMode();
    Fire(BeforeInsert_);
    Fire(BeforeScroll_);
    UpdateCursorPos();
    // Cancel needs this to choose between fetching the old record again and showing an empty
    // dataset.
    insertHadRecord_ = recordCount_ > 0;
    // The record shown so far stays in the table; the current buffer becomes the new one.
    // A record in the spare buffer brings it back on Cancel through the resynchronisation.
    BlankRecord(current_);
    WriteBookmarkFlag(current_, bfInserted);
    cursorOnCurrent_ = false;
    // Must precede OnNewRecord_, because SetFieldData refuses writes outside edit and insert. With
    // modified_ cleared before the event too, a default that a handler reports through
    // FieldChanged makes the record count as modified.
    state_ = TDataSetState::dsInsert;
    modified_ = false;
    bof_ = eof_ = false;
    Fire(OnNewRecord_);
    Fire(AfterInsert_);
    Fire(AfterScroll_);
}

void TDataSet::Insert() { BeginInsertAppend(); }
void TDataSet::Append() { BeginInsertAppend(); }

void TDataSet::Post() {
    CheckActive();
    if (state_ != TDataSetState::dsEdit && state_ != TDataSetState::dsInsert) return;
    WithErrorEvent(OnPostError_, [this] {
        Fire(BeforePost_);
        // An edit has to overwrite the record it came from, so the cursor returns there first; an
        // inserted record has no place in the table yet.
        if (state_ == TDataSetState::dsEdit) UpdateCursorPos();
        SaveActiveRecord();
        // Reached only once the save has succeeded. If SaveActiveRecord throws, the state and
        // modified_ stay as they were and the user's input is still in current_.
        state_ = TDataSetState::dsBrowse;
        modified_ = false;
        Resync();
        Fire(AfterPost_);
    });
}

void TDataSet::Cancel() {
    CheckActive();
    if (state_ != TDataSetState::dsEdit && state_ != TDataSetState::dsInsert) return;
    Fire(BeforeCancel_);
    bool wasInsert = state_ == TDataSetState::dsInsert;
    state_ = TDataSetState::dsBrowse;
    modified_ = false;
    if (wasInsert) {
        cursorOnCurrent_ = true;  // the cursor never left the record shown before
        // The insert began with nothing shown, so there is no record to fetch back.
        if (!insertHadRecord_) {
            recordCount_ = 0;
            bof_ = eof_ = true;
            Fire(AfterCancel_);
            return;
        }
    }
    UpdateCursorPos();
    // Fetches the stored record again, which replaces the edited or blank buffer.
    Resync();
    Fire(AfterCancel_);
}

void TDataSet::Delete() {
    CheckActive();
    // The new record is not in the table, so dropping it is a cancel and no delete events fire.
    if (state_ == TDataSetState::dsInsert) {
        Cancel();
        return;
    }
    if (recordCount_ == 0)
        throw EDatabaseError("Cannot perform this operation on an empty dataset");
    WithErrorEvent(OnDeleteError_, [this] {
        Fire(BeforeDelete_);
        Fire(BeforeScroll_);
        UpdateCursorPos();
        MarkDeleted();
        state_ = TDataSetState::dsBrowse;
        modified_ = false;
        Resync();
        Fire(AfterDelete_);
        Fire(AfterScroll_);
    });
}

TBookmark TDataSet::GetBookmark() {
    CheckActive();
    // An empty bookmark stands for no record, or for one without a place in the table, such as an
    // insert in progress.
    if (recordCount_ == 0 || ReadBookmarkFlag(current_) != bfCurrent) return {};
    TBookmark bookmark(static_cast<std::size_t>(bookmarkSize_));
    ReadBookmark(current_, bookmark.data());
    return bookmark;
}

void TDataSet::GotoBookmark(const TBookmark& bookmark) {
    CheckBrowseMode();
    // An empty bookmark, as GetBookmark may return, is ignored without an error, though a pending
    // edit has already been posted or cancelled by then.
    if (bookmark.size() != std::size_t(bookmarkSize_) || bookmark.empty()) return;
    Fire(BeforeScroll_);
    MoveToBookmark(bookmark.data());
    Resync();
    Fire(AfterScroll_);
}

void TDataSet::CreateFields() {
    DestroyFields();
    // If a definition has an unknown type, the fields built before it are removed, so the list is
    // never left half filled.
    TScopeExit undo([this] { DestroyFields(); });
    for (int i = 0; i < fieldDefs_.Count(); ++i) {
        const TFieldDef& def = fieldDefs_[i];
        switch (def.DataType()) {
        case ftString: fields_.push_back(std::make_unique<TStringField>(*this, def)); break;
        case ftFloat: fields_.push_back(std::make_unique<TFloatField>(*this, def)); break;
        case ftDate: fields_.push_back(std::make_unique<TDateField>(*this, def)); break;
        case ftBoolean: fields_.push_back(std::make_unique<TBooleanField>(*this, def)); break;
        default: throw EDatabaseError("Field '" + def.Name() + "' is of an unknown type");
        }
    }
    undo.Release();
    defaultFields_ = true;
}

void TDataSet::DestroyFields() {
    fields_.clear();
    defaultFields_ = false;
}

// The dataset keeps ownership; the pointer is good until DestroyFields runs, which every close
// does.
TField* TDataSet::FindField(const std::string& name) const {
    for (const auto& f : fields_)
        if (rtl::AnsiCompareText(f->FieldName(), name) == 0) return f.get();
    return nullptr;
}

TField& TDataSet::FieldByName(const std::string& name) const {
    if (TField* f = FindField(name)) return *f;
    throw EDatabaseError("Field '" + name + "' not found");
}

bool TDataSet::GetFieldData(const TField& field, void* destination) {
    if (!Active()) return false;
    return ReadFieldValue(field, destination);
}

// Writes into the record without setting modified_; that is left to FieldChanged.
void TDataSet::SetFieldData(TField& field, const void* source) {
    if (state_ != TDataSetState::dsEdit && state_ != TDataSetState::dsInsert)
        throw EDatabaseError("Dataset not in edit or insert mode");
    WriteFieldValue(field, source);
}

void TDataSet::FieldChanged(TField& field) {
    // Outside edit and insert the call is ignored, so modified_ does not become true while
    // browsing.
    if (state_ == TDataSetState::dsEdit || state_ == TDataSetState::dsInsert) modified_ = true;
}
