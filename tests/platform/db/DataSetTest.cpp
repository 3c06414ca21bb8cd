// The dataset framework's paths, seen through a small in-memory table component that logs
// every operation the framework calls, in the order the framework calls them.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/db/DataSet.h"
#include "tests/support/Raises.h"

namespace {

using testsupport::Raises;

constexpr int Width = 4;
// A record is one flag byte and then the text, five bytes in all. FetchRecord copies this many
// bytes from a row without checking its length, so each row given to the constructor must hold at
// least five, as " aaaa" does.
constexpr int RecordSize = 1 + Width;

// A table whose cursor is index_, moved by the framework's calls and by the fetches. Each record
// buffer carries the index of its row as a bookmark, so the cursor can be put back on the record a
// buffer holds.
class MemoryTable : public TDataSet {
public:
    explicit MemoryTable(std::vector<std::string> rows) : rows_(std::move(rows)) {}
    // The close has to start here: once the base destructor runs, virtual calls no longer reach
    // CloseTable and DisposeRecordBuffer of this class.
    ~MemoryTable() override { DestroyClose(); }

    std::vector<std::string> log;
    std::vector<std::string> rows_;    // flag byte, then the field text
    // ftString means there is no second column; any other kind adds one at the next open.
    TFieldType secondKind = ftString;  // kind of a second column "EXTRA"
    bool failOpen = false;
    bool failSave = false;
    std::vector<std::string>* closed = nullptr;  // outlives the table, unlike the log

    // Empties the log as it hands it over, so each expectation sees only the calls made since the
    // previous Take.
    std::vector<std::string> Take() { return std::exchange(log, {}); }
    void Note(std::string s) { log.push_back(std::move(s)); }

protected:
    int TotalRecords() override { return int(rows_.size()); }
    int RecordNumber() override { return index_ + 1; }
    // Record numbers count from 1 and include deleted rows. Number 3 gives index_ 2, and Resync
    // then looks for a live row if that one is deleted.
    void SetRecordNumber(int k) override {
        index_ = k - 1;
        Resync();
    }
    TRecordBuffer NewRecordBuffer() override {
        Note("NewRecordBuffer");
        // Ten zeroed bytes: the record at 0 to 4, the bookmark at 5 to 8, the bookmark flag at 9.
        // The bookmark methods rely on these offsets.
        return new unsigned char[RecordSize + 5]();
    }
    void DisposeRecordBuffer(TRecordBuffer& b) override {
        Note("DisposeRecordBuffer");
        delete[] b;
        b = nullptr;
    }
    void ReadBookmark(TRecordBuffer b, void* d) override { std::memcpy(d, b + RecordSize, 4); }
    TBookmarkFlag ReadBookmarkFlag(TRecordBuffer b) override {
        return TBookmarkFlag(b[RecordSize + 4]);
    }
    TFetchResult FetchRecord(TRecordBuffer b, TFetchMode mode, bool check) override {
        static const char* names[] = {"FetchCurrent", "FetchNext", "FetchPrior"};
        // The "!" in the log tells a fetch with check set from one without; nothing else here
        // depends on check.
        Note(std::string(names[mode]) + (check ? "!" : ""));
        const int n = int(rows_.size());
        for (;;) {
            if (mode == FetchCurrent && (index_ < 0 || index_ >= n)) return FetchFailed;
            // The step comes before the test, so from -1 the first fetch reads row 0. Past the end
            // the cursor is pinned to n, however often this is repeated, and a FetchPrior from
            // there starts at row n - 1.
            if (mode == FetchNext && ++index_ >= n) {
                index_ = n;
                return FetchAtEnd;
            }
            if (mode == FetchPrior && --index_ < 0) {
                index_ = -1;
                return FetchAtBegin;
            }
            // The copy is made before the deleted flag is looked at, so b may hold a deleted row
            // after any result but FetchOk.
            std::memcpy(b, rows_[std::size_t(index_)].data(), RecordSize);
            std::memcpy(b + RecordSize, &index_, 4);
            b[RecordSize + 4] = bfCurrent;
            if (b[0] != '*') return FetchOk;
            // FetchCurrent may not move, so a deleted row is a failure for it. The other modes go
            // round again: with row 2 of three deleted, FetchNext from 1 passes 2 and ends with
            // index_ 3 and FetchAtEnd.
            if (mode == FetchCurrent) return FetchFailed;
        }
    }
    std::uint16_t RecordDataSize() override { return RecordSize; }
    void AddActiveRecord(const void*, bool) override { Note("AddActiveRecord"); }
    // Also runs after an open that failed, when there may be no fields yet to destroy.
    void CloseTable() override {
        Note("CloseTable");
        if (closed) closed->push_back("CloseTable");
        DestroyFields();
    }
    void MarkDeleted() override {
        Note("MarkDeleted");
        // Only the flag byte changes. The row keeps its place and is still counted by
        // TotalRecords, so bookmarks to other rows stay valid.
        rows_[std::size_t(index_)][0] = '*';
        Resync();
    }
    void MoveBeforeFirst() override {
        Note("MoveBeforeFirst");
        index_ = -1;
    }
    void MoveToBookmark(const void* b) override {
        Note("MoveToBookmark");
        std::memcpy(&index_, b, 4);
    }
    void ReportException(const Exception&) override {}
    void ReadFieldDescriptors() override {
        // Each open reads the descriptors again; without the Clear a second open would add TXT
        // twice.
        MutableFieldDefs().Clear();
        MutableFieldDefs().Add("TXT", ftString, Width, false, 1);
        if (secondKind != ftString) MutableFieldDefs().Add("EXTRA", secondKind, 0, false, 2);
    }
    void BlankRecord(TRecordBuffer b) override {
        Note("BlankRecord");
        // The flag byte becomes a blank too, which marks the record as live. The bookmark behind
        // it is left alone.
        std::memset(b, ' ', RecordSize);
    }
    void MoveAfterLast() override {
        Note("MoveAfterLast");
        index_ = int(rows_.size());
    }
    void OpenTable() override {
        Note("OpenTable");
        // Thrown before any field definition is read, so the open fails with nothing built.
        if (failOpen) throw EDatabaseError("cannot open");
        ReadFieldDescriptors();
        SetBookmarkSize(4);
        CreateFields();
        // Before the first row, so that a FetchNext reads row 0.
        index_ = -1;
    }
    void SaveActiveRecord() override {
        Note(State() == TDataSetState::dsEdit ? "SaveActiveRecord(edit)"
                                              : "SaveActiveRecord(insert)");
        // Thrown before rows_ is touched: a failed save leaves the stored row as it was.
        if (failSave) throw EDatabaseError("cannot save");
        // Takes the flag and the text but not the bookmark, which belongs to the buffer alone.
        std::string r(reinterpret_cast<const char*>(ActiveBuffer()), RecordSize);
        if (State() == TDataSetState::dsEdit) {
            rows_[std::size_t(index_)] = r;
        } else {
            // A new record goes to the end wherever the cursor stood, and the cursor follows it,
            // so the FetchCurrent after a post reads the new row.
            rows_.push_back(r);
            index_ = int(rows_.size()) - 1;
        }
    }
    void MoveToBufferRecord(TRecordBuffer b) override {
        Note("MoveToBufferRecord");
        std::memcpy(&index_, b + RecordSize, 4);
    }
    bool TableIsOpen() override { return true; }
    void WriteBookmarkFlag(TRecordBuffer b, TBookmarkFlag f) override {
        Note("WriteBookmarkFlag(" + std::to_string(int(f)) + ")");
        b[RecordSize + 4] = f;
    }
    void WriteBookmark(TRecordBuffer b, const void* d) override {
        std::memcpy(b + RecordSize, d, 4);
    }
    void WriteFieldValue(TField& field, const void* source) override {
        Note("WriteFieldValue");
        std::string text(static_cast<const char*>(source));
        // Makes the text exactly four bytes: "xy" becomes "xy  " and a longer text is cut. The
        // copy then replaces all of the old text and reads no further than the new one.
        text.resize(Width, ' ');
        std::memcpy(ActiveBuffer() + 1, text.data(), Width);
        FieldChanged(field);
    }
    bool ReadFieldValue(const TField&, void* destination) override {
        TRecordBuffer b = ActiveBuffer();
        if (!b) return false;
        std::string text(reinterpret_cast<const char*>(b) + 1, Width);
        // Takes off the padding, so "xy  " reads as "xy". For an all-blank text the search gives
        // npos, npos + 1 is 0, and the whole text is erased. The destination needs room for five
        // bytes, the terminating zero included.
        text.erase(text.find_last_not_of(' ') + 1);
        std::strcpy(static_cast<char*>(destination), text.c_str());
        return true;
    }

private:
    // Zero-based; -1 is before the first row and rows_.size() after the last.
    int index_ = -1;
};

// Every event of the dataset notes its own name in the table's log.
void LogEvents(MemoryTable& t) {
    // The handlers keep a reference to the table and the bare name pointer, which is enough
    // because the names are string literals and the table holds its own handlers.
    auto note = [&t](const char* name) { return [&t, name](TDataSet&) { t.Note(name); }; };
    t.SetBeforeOpen(note("BeforeOpen"));
    t.SetAfterOpen(note("AfterOpen"));
    t.SetBeforeClose(note("BeforeClose"));
    t.SetAfterClose(note("AfterClose"));
    t.SetBeforeInsert(note("BeforeInsert"));
    t.SetAfterInsert(note("AfterInsert"));
    t.SetBeforeEdit(note("BeforeEdit"));
    t.SetAfterEdit(note("AfterEdit"));
    t.SetBeforePost(note("BeforePost"));
    t.SetAfterPost(note("AfterPost"));
    t.SetBeforeCancel(note("BeforeCancel"));
    t.SetAfterCancel(note("AfterCancel"));
    t.SetBeforeDelete(note("BeforeDelete"));
    t.SetAfterDelete(note("AfterDelete"));
    t.SetBeforeScroll(note("BeforeScroll"));
    t.SetAfterScroll(note("AfterScroll"));
    t.SetOnNewRecord(note("OnNewRecord"));
}

using Log = std::vector<std::string>;

// Asks in lower case for the column defined as "TXT", so it also relies on the lookup ignoring
// case.
std::string Txt(TDataSet& t) { return t.FieldByName("txt").AsString(); }

}  // namespace

TEST(DataSet, OpenAndCloseCallTheTableInOrder) {
    {
        MemoryTable t({" aaaa", "*bbbb", " cccc"});
        LogEvents(t);
        t.SetActive(true);
        EXPECT_EQ(t.Take(), (Log{"BeforeOpen", "OpenTable", "NewRecordBuffer", "NewRecordBuffer",
                                 "MoveBeforeFirst", "FetchNext!", "AfterOpen", "AfterScroll"}));
        EXPECT_EQ(t.State(), TDataSetState::dsBrowse);
        EXPECT_EQ(Txt(t), "aaaa");
        t.SetActive(false);
        EXPECT_EQ(t.Take(), (Log{"BeforeClose", "DisposeRecordBuffer", "DisposeRecordBuffer",
                                 "CloseTable", "AfterClose"}));
        EXPECT_EQ(t.FieldCount(), 0);
    }
}

TEST(DataSet, DestroyingAnOpenDataSetClosesItWithoutEvents) {
    Log seen;
    {
        MemoryTable t({" aaaa"});
        t.SetActive(true);
        t.closed = &seen;
        t.SetAfterClose([&](TDataSet&) { seen.push_back("AfterClose"); });
        t.SetBeforeClose([&](TDataSet&) { seen.push_back("BeforeClose"); });
    }
    // The table is closed, yet neither handler has run.
    EXPECT_EQ(seen, Log{"CloseTable"});
}

TEST(DataSet, FailedOpenClosesTheTableAndPassesTheErrorOn) {
    MemoryTable t({" aaaa"});
    LogEvents(t);
    t.failOpen = true;
    EXPECT_THROW(t.SetActive(true), EDatabaseError);
    // The failed open is still followed by CloseTable, but by no AfterOpen and no close events.
    EXPECT_EQ(t.Take(), (Log{"BeforeOpen", "OpenTable", "CloseTable"}));
    EXPECT_FALSE(t.Active());

    t.failOpen = false;
    for (TFieldType kind : {ftUnknown, TFieldType(3)}) {
        t.secondKind = kind;
        EXPECT_TRUE(Raises<EDatabaseError>([&] { t.SetActive(true); },
                                           "Field 'EXTRA' is of an unknown type"));
        EXPECT_FALSE(t.Active());
        // TXT is a valid column, yet it is gone as well: one bad column leaves no fields behind.
        EXPECT_EQ(t.FieldCount(), 0);
    }
}

TEST(DataSet, NavigationFetchesInTheNamedDirections) {
    MemoryTable t({" aaaa", " bbbb", "*cccc"});
    t.SetActive(true);
    LogEvents(t);
    // Drops what the open logged before the events were attached.
    t.Take();
    t.Next();
    EXPECT_EQ(t.Take(), (Log{"BeforeScroll", "FetchNext!", "AfterScroll"}));
    t.Next();  // only a deleted record follows
    EXPECT_TRUE(t.Eof());
    EXPECT_EQ(Txt(t), "bbbb");
    t.Take();
    t.Next();
    EXPECT_EQ(t.Take(), Log{}) << "at the end Next does nothing";
    t.Prior();  // the cursor went past the current record: it is put back first
    EXPECT_EQ(t.Take(), (Log{"BeforeScroll", "MoveToBufferRecord", "FetchPrior!", "AfterScroll"}));
    EXPECT_EQ(Txt(t), "aaaa");
    t.Last();
    // The cursor starts at 3, passes the deleted row 2 and stops at row 1.
    EXPECT_EQ(t.Take(), (Log{"BeforeScroll", "MoveAfterLast", "FetchPrior!", "AfterScroll"}));
    EXPECT_TRUE(t.Eof());
    t.First();
    EXPECT_EQ(t.Take(), (Log{"BeforeScroll", "MoveBeforeFirst", "FetchNext!", "AfterScroll"}));
    EXPECT_TRUE(t.Bof());
    t.SetRecNo(3);  // deleted: the resynchronisation tries current, next, prior
    EXPECT_EQ(t.Take(),
              (Log{"BeforeScroll", "FetchCurrent", "FetchNext", "FetchPrior", "AfterScroll"}));
    EXPECT_EQ(Txt(t), "bbbb");
}

TEST(DataSet, EditPostInsertAndDeletePaths) {
    MemoryTable t({" aaaa", " bbbb"});
    t.SetActive(true);
    LogEvents(t);
    t.Take();

    // Outside an edit the value is refused before WriteFieldValue, which is why the log below
    // starts with BeforeEdit.
    EXPECT_THROW(t.Fields(0).SetValue(TFieldValue::Text("x")), EDatabaseError);
    t.Edit();
    t.Fields(0).SetValue(TFieldValue::Text("xy"));
    t.Post();
    EXPECT_EQ(t.Take(), (Log{"BeforeEdit", "AfterEdit", "WriteFieldValue", "BeforePost",
                             "SaveActiveRecord(edit)", "FetchCurrent", "AfterPost"}));
    EXPECT_EQ(t.rows_[0], " xy  ");

    t.Append();
    t.Fields(0).SetValue(TFieldValue::Text("new"));
    t.Post();
    EXPECT_EQ(t.Take(),
              (Log{"BeforeInsert", "BeforeScroll", "BlankRecord", "WriteBookmarkFlag(3)",
                   "OnNewRecord", "AfterInsert", "AfterScroll", "WriteFieldValue", "BeforePost",
                   "SaveActiveRecord(insert)", "FetchCurrent", "AfterPost"}));
    EXPECT_EQ(Txt(t), "new");

    t.First();
    t.Take();
    t.Delete();
    // Row 0 is now deleted, so FetchCurrent fails and FetchNext moves to row 1, which the last
    // FetchCurrent reads again.
    EXPECT_EQ(t.Take(), (Log{"BeforeDelete", "BeforeScroll", "MarkDeleted", "FetchCurrent",
                             "FetchNext", "FetchCurrent", "AfterDelete", "AfterScroll"}));
    EXPECT_EQ(Txt(t), "bbbb");
}

TEST(DataSet, LeavingAnEditStoresOnlyAChangedRecord) {
    MemoryTable t({" aaaa", " bbbb"});
    t.SetActive(true);
    t.Edit();
    t.Take();
    t.Next();  // unchanged: discarded
    // The first fetch reads the stored row again in place of the discarded edit; only then does
    // the cursor move.
    EXPECT_EQ(t.Take(), (Log{"FetchCurrent", "FetchNext!"}));
    t.Edit();
    t.Fields(0).SetValue(TFieldValue::Text("zz"));
    t.Take();
    t.First();  // changed: stored
    EXPECT_EQ(t.Take(),
              (Log{"SaveActiveRecord(edit)", "FetchCurrent", "MoveBeforeFirst", "FetchNext!"}));
    EXPECT_EQ(t.rows_[1], " zz  ");
}

TEST(DataSet, PostErrorsReachTheErrorEvent) {
    MemoryTable t({" aaaa"});
    t.SetActive(true);
    t.failSave = true;
    std::vector<std::string> seen;
    // The handler captures this by reference, so changing it later changes the answer of the same
    // handler.
    TDataAction answer = TDataAction::daFail;
    t.SetOnPostError([&](TDataSet&, EDatabaseError& e, TDataAction& action) {
        seen.push_back(e.Message());
        action = answer;
    });
    t.Edit();
    t.Fields(0).SetValue(TFieldValue::Text("x"));
    EXPECT_THROW(t.Post(), EDatabaseError);
    answer = TDataAction::daAbort;
    // With daAbort the post fails without an exception reaching the caller; with daFail the error
    // is passed on.
    EXPECT_NO_THROW(t.Post());
    EXPECT_EQ(seen, (Log{"cannot save", "cannot save"}));
    EXPECT_EQ(t.State(), TDataSetState::dsEdit) << "the edit is still open after a failed post";
    t.failSave = false;
    t.Post();
    // The "x" was set once, before both failed posts, and was still in the buffer for this one.
    EXPECT_EQ(t.rows_[0], " x   ");
}

TEST(DataSet, ClosedAndMissingFieldErrors) {
    MemoryTable t({" aaaa"});
    EXPECT_TRUE(Raises<EDatabaseError>([&] { t.First(); },
                                       "Cannot perform this operation on a closed dataset"));
    t.SetActive(true);
    // Compares addresses: both ways lead to the same field object, whatever the letter case of the
    // name.
    EXPECT_EQ(&t.FieldByName("TxT"), &t.Fields(0));
    EXPECT_EQ(t.FindField("nope"), nullptr);
    EXPECT_TRUE(Raises<EDatabaseError>([&] { t.FieldByName("nope"); }, "Field 'nope' not found"));
}
