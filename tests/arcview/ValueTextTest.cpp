// The column text of a walk and the value list made from it must be what ValueText of every
// record gives, whatever bytes repeat.
#include <gtest/gtest.h>

#include "arcview/ColumnSelection.h"
#include "arcview/ValueText.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/StringList.h"
#include "tests/dbf/DbfFixture.h"

using namespace dbftest;

namespace {

// The list as the plain walk makes it: ValueText of every visited record added in turn.
std::vector<std::string> PlainList(TDBF& t, const std::string& column) {
    // Repeated values are added like any other; the tests expect the list itself to keep one of
    // each and to put them in order.
    TStringList values;
    for (t.First(); !t.Eof(); t.Next()) values.Add(ValueText(t, column));
    return values.Strings();
}

std::vector<std::string> FastList(TDBF& t, const std::string& column) {
    TStringList values;
    ListColumnValues(t, column, values);
    return values.Strings();
}

}  // namespace

TEST(ColumnValues, ListAsEveryRecordsValueTextWould) {
    TTempFolder dir;
    TDbfBuilder b;
    // The rows below write the number nine three ways ("    9", "  9.0", "09   ") and leave some
    // dates empty, so byte patterns and texts do not match one to one.
    b.Add({"NAME", 'C', 4}).Add({"N", 'N', 5, 1}).Add({"WHEN", 'D', 8}).Add({"OK", 'L', 1});
    // Different bytes with one text ("x", " x", "X"), equal bytes, blanks, a deleted record.
    const std::vector<std::vector<std::string>> rows = {
        {" x", "    9", "19991231", "T"}, {"x", "  9.0", "", "?"}, {"X", "09   ", "19991231", "Y"},
        {"b", "", "20000101", "N"},       {"x", "   10", "", "t"}, {"", "  9.0", "20000101", "T"},
    };
    for (const auto& r : rows) b.Row(r);
    b.Row({"gone", "   77", "20200202", "F"}, true);
    TDBF t;
    t.SetTableName(b.Write(dir.Path("t.dbf")));
    t.SetActive(true);
    // The last name is in the other case: a column must be found however its name is spelled.
    for (const char* column : {"NAME", "N", "WHEN", "OK", "name"}) {
        SCOPED_TRACE(column);
        EXPECT_EQ(FastList(t, column), PlainList(t, column));
    }
    // Comparing two walks would not notice both being wrong, so one list is spelled out. The
    // deleted "gone" is absent, and "X" falls together with "x".
    EXPECT_EQ(FastList(t, "NAME"), (std::vector<std::string>{"", "b", "x"}));
}

TEST(ColumnValues, MoreDistinctValuesThanTheTextsKeptStillListEveryOne) {
    TTempFolder dir;
    TDbfBuilder b;
    b.Add({"N", 'N', 6});
    // 7919 and 5000 share no factor, so the first 5000 rows hold each number below 5000 once, in
    // scattered order, and the last 1000 repeat the first 1000. Row 1 gives 2919, and so does row
    // 5001.
    for (int i = 0; i < 6000; ++i) b.Row({std::to_string((i * 7919) % 5000)});
    TDBF t;
    t.SetTableName(b.Write(dir.Path("t.dbf")));
    t.SetActive(true);
    const std::vector<std::string> fast = FastList(t, "N");
    EXPECT_EQ(fast.size(), 5000u);
    EXPECT_EQ(fast, PlainList(t, "N"));
}

TEST(ColumnValues, AHeaderClaimingTwoBillionRecordsListsTheThreeItHolds) {
    TTempFolder dir;
    TDbfBuilder b;
    // Only the header's number is raised; the file still holds three rows. Work measured by the
    // claimed count would run two billion steps.
    b.Add({"NAME", 'C', 4}).RecordCount(INT32_MAX).Row({"c"}).Row({"a"}).Row({"b"});
    TDBF t;
    t.SetTableName(b.Write(dir.Path("t.dbf")));
    t.SetActive(true);
    EXPECT_EQ(FastList(t, "NAME"), (std::vector<std::string>{"a", "b", "c"}));
}

TEST(ColumnText, TellsBytesMetBeforeAndRaisesWhereValueTextRaises) {
    TTempFolder dir;
    TDbfBuilder b;
    b.Add({"NAME", 'C', 3}).Add({"WHEN", 'D', 8});
    // Month 13 makes the date unreadable. Records 1 and 3 hold equal bytes in both columns, so the
    // third shows what is remembered from the first.
    b.Row({"a", "19991301"}).Row({"b", "20000101"}).Row({"a", "19991301"});
    TDBF t;
    t.SetTableName(b.Write(dir.Path("t.dbf")));
    t.SetActive(true);
    // Making a TColumnText for a column the table lacks must not raise; the error is due when
    // Current is called.
    TColumnText name(t, "NAME"), when(t, "WHEN"), none(t, "NONE");
    auto nameOf = [&](bool expectMet) {
        // Starts as the opposite of what is expected, so a Current that leaves the flag unwritten
        // fails the check.
        bool met = !expectMet;
        std::string text = name.Current(&met);
        EXPECT_EQ(met, expectMet) << text;
        return text;
    };
    t.First();
    EXPECT_EQ(nameOf(false), "a");
    EXPECT_THROW(when.Current(), EConvertError);
    EXPECT_THROW(none.Current(), EDatabaseError);
    t.Next();
    EXPECT_EQ(nameOf(false), "b");
    EXPECT_EQ(when.Current(), "01/01/2000");
    t.Next();
    EXPECT_EQ(nameOf(true), "a");
    EXPECT_THROW(when.Current(), EConvertError) << "an unreadable date raises every time";
    EXPECT_THROW(none.Current(), EDatabaseError);
}

// The value list and the selected import read one column two ways (the list the present rows,
// the import every row of the file, by number); every text the list offers, and the empty
// one, must select exactly the rows whose ValueText it is.
TEST(ColumnValues, EveryListedTextSelectsTheRowsThatShowIt) {
    TTempFolder dir;
    TDbfBuilder b;
    b.Add({"NAME", 'C', 6}).Add({"N", 'N', 8, 2}).Add({"WHEN", 'D', 8}).Add({"OK", 'L', 1});
    const std::vector<std::vector<std::string>> rows = {
        {"Caf\xE9", "    9", "19991231", "T"},  // 8-bit text; a number stored as an integer
        {" caf\xE9", "  9.00", "", "t"},        // blanks before; the same number, other bytes
        {"CAF\xC9 ", "+09", "  991231", "Y"},   // another case; a two-digit year
        {"", "", "00000000", "?"},              // blank cells, an empty date, no logical
        {"\xFF\x01", "9e0", "20000229", "N"},   // a control byte trimmed, a leap day
        {"x y", "-0.5", "19991231", " "},
        {"Caf\xE9", "abc", "20000101", "F"},  // a number field holding no number
        {"x y", "    9", "19991231", "T"},    // every cell met before
        {"gone", "   77", "20200202", "S"},   // deleted below
    };
    for (std::size_t i = 0; i < rows.size(); ++i) b.Row(rows[i], i + 1 == rows.size());
    const std::string path = b.Write(dir.Path("t.dbf"));
    for (char separator : {'.', ','}) {
        SCOPED_TRACE(std::string("decimal separator ") + separator);
        auto locale = rtl::KeepFormatSettings();
        FormatSettings().DecimalSeparator = separator;
        FormatSettings().DateSeparator = separator == ',' ? '.' : '/';
        TDBF listed, all;
        listed.SetTableName(path);
        listed.SetReadOnly(true);
        listed.SetActive(true);
        all.SetTableName(path);
        all.SetReadOnly(true);
        all.SetIncludeDeleted(true);
        all.SetActive(true);
        for (const char* column : {"NAME", "N", "WHEN", "OK"}) {
            SCOPED_TRACE(column);
            const std::vector<std::string> list = FastList(listed, column);
            EXPECT_EQ(list, PlainList(listed, column));
            std::vector<std::string> texts;  // of every row of the file, "" for a deleted one
            for (all.First(); !all.Eof(); all.Next())
                texts.push_back(all.CurrentRecordDeleted() ? "" : ValueText(all, column));
            std::vector<std::string> chosen = list;
            chosen.push_back("");
            chosen.push_back("gone");
            for (const std::string& value : chosen) {
                SCOPED_TRACE("'" + value + "'");
                shp::TColumnSelection selection(all, column, value);
                std::vector<bool> selected, expected;
                for (std::size_t row = 0; row <= texts.size(); ++row) {
                    selected.push_back(selection.Next());
                    const bool deleted = row + 1 == texts.size();
                    expected.push_back(row == texts.size() ? value.empty()
                                                           : !deleted && texts[row] == value);
                }
                EXPECT_EQ(selected, expected);
            }
        }
    }
}
