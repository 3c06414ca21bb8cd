// The record cursor: fetching with deleted records skipped, positioning, record numbers, and
// the bytes that edit, append and delete write.
#include <gtest/gtest.h>

#include "platform/rtl/FileStream.h"
#include "tests/dbf/DbfFixture.h"

using namespace dbftest;

namespace {

// Records "r0".."r{n-1}" in a 4-byte text field; the listed ones are deleted.
std::string Numbered(const TTempFolder& dir, int n, std::vector<int> deleted = {},
                     const char* file = "t.dbf") {
    // One column makes a 65-byte header and 5-byte records (flag and four characters), so the
    // record with index i starts at 65 + 5 * i. The byte comparisons below count on these numbers.
    TDbfBuilder b;
    b.Add({"ID", 'C', 4});
    // The deleted list holds indexes from 0, while record numbers count from 1: {2} marks "r2",
    // which is record number 3.
    for (int i = 0; i < n; ++i)
        b.Row({"r" + std::to_string(i)},
              std::find(deleted.begin(), deleted.end(), i) != deleted.end());
    return b.Write(dir.Path(file));
}

std::string Id(TDataSet& t) { return t.FieldByName("ID").AsString(); }

// The file with one record replaced: what an in-place rewrite must leave.
std::string WithRecord(std::string file, int dataStart, int length, int index, std::string rec) {
    // The replacement must be exactly one record long, or everything after it would shift.
    file.replace(std::size_t(dataStart + index * length), std::size_t(length), rec);
    return file;
}

}  // namespace

TEST(DbfCursor, WalksSkipDeletedRecordsBothWays) {
    TTempFolder dir;
    ProbeDBF t;
    t.SetTableName(Numbered(dir, 5, {2}));
    t.SetActive(true);
    EXPECT_EQ(Id(t), "r0");
    EXPECT_TRUE(t.Bof());
    EXPECT_EQ(Walk(t), (std::vector<int>{1, 2, 4, 5}));
    EXPECT_EQ(Id(t), "r4") << "after the end the last accepted record stays current";
    // The count includes the deleted record, although the walk passes it by.
    EXPECT_EQ(t.RecordCount(), 5);

    std::vector<std::string> back;
    // Reaching "r0" does not yet set Bof; the Prior after it, which finds nothing, does. That is
    // why the loop collects "r0" too.
    for (t.Last(); !t.Bof(); t.Prior()) back.push_back(Id(t));
    EXPECT_EQ(back, (std::vector<std::string>{"r4", "r3", "r1", "r0"}));
    EXPECT_EQ(Id(t), "r0");
}

TEST(DbfCursor, IncludeDeletedWalksEveryRecordInFileOrder) {
    TTempFolder dir;
    ProbeDBF t;
    // The first and last records are among the deleted ones, so both ends of the walk are tried.
    t.SetTableName(Numbered(dir, 5, {0, 2, 4}));
    t.SetIncludeDeleted(true);
    t.SetActive(true);
    std::vector<std::string> ids;
    std::vector<bool> deleted;
    for (t.First(); !t.Eof(); t.Next()) {
        ids.push_back(Id(t));
        deleted.push_back(t.CurrentRecordDeleted());
    }
    EXPECT_EQ(ids, (std::vector<std::string>{"r0", "r1", "r2", "r3", "r4"}));
    EXPECT_EQ(deleted, (std::vector<bool>{true, false, true, false, true}));
    std::vector<std::string> back;
    for (t.Last(); !t.Bof(); t.Prior()) back.push_back(Id(t));
    EXPECT_EQ(back, (std::vector<std::string>{"r4", "r3", "r2", "r1", "r0"}));

    // Switched off while open, the next fetch skips deleted records again.
    t.SetIncludeDeleted(false);
    t.First();
    EXPECT_EQ(Id(t), "r1");
    EXPECT_FALSE(t.CurrentRecordDeleted());
    t.Next();
    EXPECT_EQ(Id(t), "r3");
    // Only the deleted "r4" follows "r3", so this step finds no record to show.
    t.Next();
    EXPECT_TRUE(t.Eof());
    EXPECT_FALSE(t.CurrentRecordDeleted()) << "the record still shown is r3";

    t.SetIncludeDeleted(true);
    t.SetRecNo(3);
    EXPECT_EQ(Id(t), "r2") << "a record number reaches the deleted record itself";
    EXPECT_TRUE(t.CurrentRecordDeleted());
    t.SetActive(false);
    EXPECT_FALSE(t.CurrentRecordDeleted());
}

TEST(DbfCursor, StepBackAfterSkippingToTheEndLeavesTheLastShownRecord) {
    TTempFolder dir;
    ProbeDBF t;
    t.SetTableName(Numbered(dir, 5, {4}));
    t.SetActive(true);
    t.SetRecNo(4);
    EXPECT_EQ(Id(t), "r3");
    t.Next();  // runs into the deleted record at the end
    EXPECT_TRUE(t.Eof());
    EXPECT_EQ(t.CurrentIndex(), 4) << "the fetch leaves the cursor on the record it skipped";
    // Prior counts from the record still shown, "r3", and not from the cursor at index 4. Stepping
    // back from the cursor alone would show "r3" a second time.
    t.Prior();
    EXPECT_EQ(Id(t), "r2");
    EXPECT_EQ(t.RecNo(), 3);
}

TEST(DbfCursor, EmptyAndAllDeletedTablesShowNoRecord) {
    TTempFolder dir;
    // One table has no records at all, the other has three that are all deleted; both must look
    // empty to the user of the table.
    for (std::vector<int> deleted : {std::vector<int>{}, std::vector<int>{0, 1, 2}}) {
        ProbeDBF t;
        t.SetTableName(Numbered(dir, deleted.empty() ? 0 : 3, deleted));
        t.SetActive(true);
        EXPECT_TRUE(t.Eof());
        t.First();
        EXPECT_TRUE(t.Eof());
        EXPECT_TRUE(t.Bof());
        t.Last();
        EXPECT_TRUE(t.Eof());
        // The record number is 1 even with nothing to show, so it cannot tell an empty table from
        // one standing on its first record.
        EXPECT_EQ(t.RecNo(), 1);
        // The list's size is also the number of records in the file here: 0 or 3.
        EXPECT_EQ(t.RecordCount(), int(deleted.size()));
        EXPECT_TRUE(t.FieldByName("ID").IsNull());
        EXPECT_TRUE(t.GetBookmark().empty());
    }
}

TEST(DbfCursor, FetchResultsAndCursorPositions) {
    TTempFolder dir;
    ProbeDBF empty;
    empty.SetTableName(Numbered(dir, 0, {}, "empty.dbf"));
    empty.SetActive(true);
    TRecordBuffer b = empty.NewRecordBuffer();
    // An empty table answers every mode with the end, FetchPrior included, where the beginning
    // might be expected.
    for (TFetchMode mode : {FetchCurrent, FetchNext, FetchPrior})
        EXPECT_EQ(empty.FetchRecord(b, mode, true), FetchAtEnd);
    // The buffer goes back to the table that made it before the variable is used again for the
    // other table.
    empty.DisposeRecordBuffer(b);

    ProbeDBF t;
    // Only index 1 is left undeleted, so each fetch below either lands there or runs off one end.
    t.SetTableName(Numbered(dir, 4, {0, 2, 3}));
    t.SetActive(true);
    b = t.NewRecordBuffer();
    // A bookmark is the record's index in four bytes, lowest first; this one names the deleted
    // "r2".
    t.MoveToBookmark("\x02\0\0\0");
    // FetchCurrent does not look for another record when its own is deleted. The last argument
    // asks for an exception on a bad position, and a deleted record does not count as one.
    EXPECT_EQ(t.FetchRecord(b, FetchCurrent, true), FetchFailed) << "deleted, but no error";
    EXPECT_EQ(t.FetchRecord(b, FetchNext, true), FetchAtEnd);
    EXPECT_EQ(t.CurrentIndex(), 3);
    EXPECT_EQ(b[0], '*') << "the last skipped record stays in the buffer";
    // From index 3 the fetch skips the deleted index 2 and stops at 1.
    EXPECT_EQ(t.FetchRecord(b, FetchPrior, true), FetchOk);
    EXPECT_EQ(t.CurrentIndex(), 1);
    // Index 0 is deleted, so the fetch passes it, reports the beginning and leaves the cursor
    // there.
    EXPECT_EQ(t.FetchRecord(b, FetchPrior, true), FetchAtBegin);
    EXPECT_EQ(t.CurrentIndex(), 0);

    // No record lies at this position. The same fetch reports failure when the last argument is
    // false and raises when it is true.
    t.MoveAfterLast();
    EXPECT_EQ(t.FetchRecord(b, FetchCurrent, false), FetchFailed);
    EXPECT_TRUE(Raises<EDBFError>([&] { t.FetchRecord(b, FetchCurrent, true); },
                                  "GetRecord: Invalid record"));
    t.MoveBeforeFirst();
    EXPECT_EQ(t.FetchRecord(b, FetchNext, false), FetchOk);
    EXPECT_EQ(t.CurrentIndex(), 1);
    t.DisposeRecordBuffer(b);
}

TEST(DbfCursor, BookmarksAndRecordNumbers) {
    TTempFolder dir;
    ProbeDBF t;
    t.SetTableName(Numbered(dir, 6, {2, 5}));
    t.SetActive(true);
    // Six records have the indexes 0 to 5, so -1 and 6 are the nearest values outside on either
    // side.
    for (auto [bookmark, text] : {std::pair{"\xFF\xFF\xFF\xFF", "Bookmark -1 not found"},
                                  std::pair{"\x06\0\0\0", "Bookmark 6 not found"}}) {
        EXPECT_TRUE(Raises<EDBFError>([&] { t.MoveToBookmark(bookmark); }, text)) << text;
    }

    t.SetRecNo(4);
    TBookmark mark = t.GetBookmark();
    // Record number 4 has index 3, and the bookmark stores the index.
    EXPECT_EQ(mark, (TBookmark{3, 0, 0, 0}));
    t.First();
    t.GotoBookmark(mark);
    EXPECT_EQ(Id(t), "r3");

    struct Case {
        int set;
        const char* lands;
    };
    // 0 and 7 are out of range and change nothing; 3 and 6 name deleted records.
    for (Case c : {Case{1, "r0"}, Case{0, "r0"}, Case{7, "r0"}, Case{3, "r3"}, Case{6, "r4"},
                   Case{5, "r4"}}) {
        // Each case starts where the one before it ended. 0 and 7 therefore keep the "r0" of the
        // first case, 3 moves on from the deleted "r2" to "r3", and 6, with nothing after the
        // deleted "r5", falls back to "r4".
        t.SetRecNo(c.set);
        EXPECT_EQ(Id(t), c.lands) << "SetRecNo(" << c.set << ")";
    }
    EXPECT_EQ(t.RecNo(), 5);
}

TEST(DbfCursor, PostingAnEditRewritesExactlyThatRecord) {
    TTempFolder dir;
    std::string path = Numbered(dir, 4);
    const std::string before = ReadFile(path);
    {
        // The table has a scope of its own, so it is gone before the file's bytes are compared.
        ProbeDBF t;
        t.SetTableName(path);
        t.SetActive(true);
        t.SetRecNo(3);
        t.Edit();
        t.FieldByName("ID").SetValue(TFieldValue::Text("x"));
        EXPECT_EQ(t.State(), TDataSetState::dsEdit);
        t.Cancel();
        EXPECT_EQ(Id(t), "r2") << "a cancelled edit shows the stored record again";
        t.Edit();
        t.FieldByName("ID").SetValue(TFieldValue::Text("xyz"));
        // Moving away posts the edit; no call to Post is needed.
        t.First();  // leaving the edit stores the changed record
        EXPECT_EQ(Id(t), "r0");
        t.SetRecNo(2);
        t.Edit();
        t.FieldByName("ID").SetValue(TFieldValue::Text("y"));
        t.Post();
        EXPECT_EQ(t.State(), TDataSetState::dsBrowse);
        EXPECT_EQ(Id(t), "y");
        EXPECT_EQ(t.RecNo(), 2);
    }
    // Index 2 starts at 65 + 2 * 5 = 75 and index 1 at 70. Every other byte, the header included,
    // must be as before.
    EXPECT_EQ(ReadFile(path), WithRecord(WithRecord(before, 65, 5, 2, " xyz "), 65, 5, 1, " y   "));
}

TEST(DbfCursor, AppendStoresAtTheEndWhereverTheCursorStood) {
    TTempFolder dir;
    std::string path = Numbered(dir, 10);
    std::string expected = ReadFile(path);
    {
        ProbeDBF t;
        t.SetTableName(path);
        t.SetActive(true);
        t.SetRecNo(4);
        t.Insert();
        EXPECT_EQ(t.State(), TDataSetState::dsInsert);
        t.Cancel();
        EXPECT_EQ(Id(t), "r3") << "a cancelled insert shows the record shown before";
        t.Append();
        t.FieldByName("ID").SetValue(TFieldValue::Text("new"));
        t.Post();
        EXPECT_EQ(t.RecordCount(), 11);
        EXPECT_EQ(t.RecNo(), 11);
        EXPECT_EQ(Id(t), "new");
        t.SetRecNo(4);
        // Where the cursor stands decides what Cancel shows again, not where the new record goes.
        t.Insert();  // inserting in the middle stores at the end all the same
        t.FieldByName("ID").SetValue(TFieldValue::Text("ins"));
        t.Post();
        EXPECT_EQ(t.RecNo(), 12);
        EXPECT_EQ(Walk(t).size(), 12u);
    }
    // Two whole records, flag and padding included, follow the old last one directly.
    expected += " new  ins ";
    // The low byte of the header's record count, which goes from 10 to 12. Nothing else in the
    // header may change.
    expected[4] = 12;
    EXPECT_EQ(ReadFile(path), expected);
}

TEST(DbfCursor, DeleteMarksTheRecordInPlace) {
    TTempFolder dir;
    std::string path = Numbered(dir, 9);
    const std::string before = ReadFile(path);
    {
        ProbeDBF t;
        t.SetTableName(path);
        t.SetActive(true);
        // Record number 8 is "r7". Deleting it leaves "r8" as the next one, and deleting that
        // leaves none after it.
        t.SetRecNo(8);
        t.Delete();
        EXPECT_EQ(Id(t), "r8") << "the cursor moves on to the next record";
        EXPECT_EQ(t.RecordCount(), 9);
        t.Delete();
        EXPECT_EQ(Id(t), "r6") << "with none after it, to the last one before";
        EXPECT_EQ(Walk(t), (std::vector<int>{1, 2, 3, 4, 5, 6, 7}));
    }
    std::string expected = before;
    // The deletion flags of indexes 7 and 8, at offsets 100 and 105. A delete changes this one
    // byte and neither moves records nor lowers the header's count.
    expected[std::size_t(65 + 7 * 5)] = '*';
    expected[std::size_t(65 + 8 * 5)] = '*';
    EXPECT_EQ(ReadFile(path), expected);
}

TEST(DbfCursor, ClosedTableRefusesCursorWork) {
    // The table is never opened, so each operation must be refused before it touches a file.
    TDBF t;
    // The plus turns each lambda into a plain function pointer; without it the four would have
    // different types and could not share one list.
    for (auto op : {+[](TDBF& d) { d.RecordCount(); }, +[](TDBF& d) { d.First(); },
                    +[](TDBF& d) { d.Post(); }, +[](TDBF& d) { d.Delete(); }}) {
        EXPECT_TRUE(Raises<EDatabaseError>([&] { op(t); },
                                           "Cannot perform this operation on a closed dataset"));
    }
}

TEST(DbfCursor, FailedAppendLeavesTheCountAndTheFile) {
    TTempFolder dir;
    std::string path = Numbered(dir, 2);
    const std::string before = ReadFile(path);
    ProbeDBF t;
    t.SetTableName(path);
    // A read-only table still lets a record be appended and filled in memory; the refusal comes
    // when Post writes it.
    t.SetReadOnly(true);
    t.SetActive(true);
    t.Append();
    t.FieldByName("ID").SetValue(TFieldValue::Text("new"));
    EXPECT_THROW(t.Post(), EWriteError);
    // The count must not run ahead of the file: a record that was not written is not counted.
    EXPECT_EQ(t.RecordTotal(), 2);
    // The table stays in the insert, so the entered values are kept until Cancel drops them.
    EXPECT_EQ(t.State(), TDataSetState::dsInsert);
    t.Cancel();
    t.SetActive(false);
    EXPECT_EQ(ReadFile(path), before);
}

TEST(DbfCursor, WalksEndWithTheFileAndACutLastRecordReadsAsBlanks) {
    TTempFolder dir;
    // The header claims four records; the file holds one and a half.
    TDbfBuilder b;
    // A record is 8 bytes: flag, four characters and three digits. The raw row supplies four of
    // them, the flag and "hal".
    b.Add({"ID", 'C', 4}).Add({"N", 'N', 3}).RecordCount(4).Row({"full", "123"}).RawRow(" hal");
    ProbeDBF t;
    t.SetTableName(b.Write(dir.Path("short.dbf")));
    t.SetActive(true);
    EXPECT_EQ(t.Current(), " full123");
    t.Next();
    // The bytes the file lacks are filled with blanks, and nothing of "full123" from the record
    // before may show through.
    EXPECT_EQ(t.Current(), " hal    ");
    EXPECT_EQ(Id(t), "hal");
    EXPECT_TRUE(t.FieldByName("N").IsNull());
    t.Next();
    EXPECT_TRUE(t.Eof()) << "no record lies wholly beyond the end";
    EXPECT_EQ(Walk(t), (std::vector<int>{1, 2}));
    t.Last();
    EXPECT_EQ(Id(t), "hal");
    EXPECT_EQ(t.RecordCount(), 4) << "the count stays the header's";
    // 4 is within the header's count but past the file's end. Unlike a number outside the count,
    // which changes nothing, it moves to the last record the file has.
    t.SetRecNo(4);
    EXPECT_EQ(t.RecNo(), 2) << "a number beyond the file lands on its last record";
}

// Writers end the file with a marker byte after the last record; a header that claims more
// records does not make the marker a record of its own.
TEST(DbfCursor, TheEndOfFileMarkerIsNoRecord) {
    TTempFolder dir;
    TDbfBuilder b;
    // The marker stands where a third record's deletion flag would. The cut record of the test
    // above is shown, so a lone marker byte has to be told apart from one.
    b.Add({"ID", 'C', 4}).RecordCount(9).Row({"one"}).Row({"two"}).RawRow("\x1A");
    ProbeDBF t;
    t.SetTableName(b.Write(dir.Path("marked.dbf")));
    t.SetActive(true);
    EXPECT_EQ(Walk(t), (std::vector<int>{1, 2}));
}

TEST(DbfCursor, NoHeaderValueMakesAWalkLong) {
    TTempFolder dir;
    // Three records of "r0".."r2", under headers that claim anything.
    struct Case {
        std::int32_t count;
        std::int16_t recordLength;  // the header's, which reading ignores
        std::vector<int> visited;
    };
    // The smaller of the header's count and what the file holds decides: a count of 2 stops before
    // the third record, a huge one stops at the file's end, and zero or less gives no record.
    const Case cases[] = {
        {INT32_MAX, 5, {1, 2, 3}},
        {INT32_MAX - 1, 0, {1, 2, 3}},
        {3, 1, {1, 2, 3}},
        {2, -1 /* 65535 */, {1, 2}},
        {0, 5, {}},
        {-1, 5, {}},
        {INT32_MIN, 5, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        TDbfBuilder b;
        b.Add({"ID", 'C', 4}).RecordCount(c.count).HeaderRecordLength(c.recordLength);
        b.Row({"r0"}).Row({"r1"}).Row({"r2"});
        ProbeDBF t;
        t.SetTableName(b.Write(dir.Path("t.dbf")));
        t.SetReadOnly(true);
        t.SetIncludeDeleted(true);
        t.SetActive(true);
        EXPECT_EQ(Walk(t), c.visited);
        std::vector<int> back;
        // Numbers go in at the front, so the backward walk can be compared with the same ascending
        // list.
        for (t.Last(); !t.Bof(); t.Prior()) back.insert(back.begin(), t.RecNo());
        EXPECT_EQ(back, c.visited);
    }
    // Fields of width 0 make records of the deletion flag alone: the file's bytes still
    // bound the walk.
    TDbfBuilder flags;
    // Five bytes make five records of one byte each; the third is the '*' and is skipped.
    flags.Add({"Z", 'C', 0}).RecordCount(INT32_MAX).RawRow("  *  ");
    ProbeDBF t;
    t.SetTableName(flags.Write(dir.Path("flags.dbf")));
    t.SetActive(true);
    EXPECT_EQ(Walk(t), (std::vector<int>{1, 2, 4, 5}));
}

TEST(DbfCursor, RecordsBeyondTwoGigabytesAreReadAndWrittenInPlace) {
    TTempFolder dir;
    // One 200-byte field: record 10,700,000 starts past 2^31.
    const std::int32_t index = 10'700'000;
    TDbfBuilder b;
    // The builder writes the header alone while claiming 10,700,001 records, so no two gigabytes
    // of rows have to be built in memory.
    b.Add({"ID", 'C', 200}).RecordCount(index + 1);
    std::string path = b.Write(dir.Path("big.dbf"));
    // 65 + 10,700,000 * 201 = 2,150,700,065, a little above 2^31 = 2,147,483,648. The index is
    // widened first because the product does not fit in 32 bits.
    const std::int64_t offset = 65 + std::int64_t(index) * 201;
    ASSERT_GT(offset, std::int64_t(1) << 31);
    {
        TFileStream f(path, TFileMode::OpenReadWrite);
        f.SetPosition(offset);
        std::string rec = " far" + std::string(197, ' ');
        f.WriteBuffer(rec.data(), rec.size());
    }
    {
        ProbeDBF t;
        t.SetTableName(path);
        t.SetActive(true);
        // Goes straight to the record; a walk would have to read all the millions before it.
        t.SetRecNo(index + 1);
        EXPECT_EQ(Id(t), "far");
        t.Edit();
        t.FieldByName("ID").SetValue(TFieldValue::Text("farther"));
        t.Post();
    }
    TFileStream f(path, TFileMode::OpenRead);
    // An unchanged size shows that the edit was written over the record and not added behind it.
    EXPECT_EQ(f.Size(), offset + 201);
    f.SetPosition(offset);
    // Eight bytes are read, the flag and "farther"; the ninth stays zero and ends the string for
    // the comparison.
    char got[9] = {};
    f.ReadBuffer(got, 8);
    EXPECT_STREQ(got, " farther");
}

TEST(DbfCursor, AppendRefusesAHeaderCountBelowZero) {
    TTempFolder dir;
    // A negative count names no place after the last record: index -1 lies inside the
    // descriptors.
    TDbfBuilder b;
    // With 5-byte records, index -1 would start at 65 - 5 = 60, so a write there would damage the
    // header.
    b.Add({"ID", 'C', 4}).RecordCount(-1).Row({"r0"});
    std::string path = b.Write(dir.Path("t.dbf"));
    const std::string before = ReadFile(path);
    {
        ProbeDBF t;
        t.SetTableName(path);
        t.SetActive(true);
        EXPECT_TRUE(t.Eof());
        t.Append();
        t.FieldByName("ID").SetValue(TFieldValue::Text("new"));
        EXPECT_TRUE(Raises<EDBFError>(
            [&] { t.Post(); }, "Append: the header's record count -1 is not a number of records"))
            << "appended at a negative index";
        // The count is neither raised nor corrected by the refused Post, and the insert stays open
        // until Cancel.
        EXPECT_EQ(t.RecordTotal(), -1);
        EXPECT_EQ(t.State(), TDataSetState::dsInsert);
        t.Cancel();
    }
    EXPECT_EQ(ReadFile(path), before);
}
