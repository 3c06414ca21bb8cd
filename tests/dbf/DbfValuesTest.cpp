// Field values: which bytes a read takes and how it trims and parses them, and what a write
// stores, for the four field kinds.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>

#include "platform/db/DataSetMessage.h"
#include "platform/rtl/CodePage.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/FormatSettings.h"
#include "tests/dbf/DbfFixture.h"

using namespace dbftest;

namespace {

// A table with one record: the column under test between two text columns, so that a read
// or write that strays outside the field shows.
class OneField {
public:
    // The row goes in raw: a blank deletion mark, "<<", the bytes under test, then ">>". Nothing
    // pads `stored`, so it must be as long as the column is wide, or the following bytes shift
    // into other columns.
    OneField(const TTempFolder& dir, TColumn c, std::string stored) {
        TDbfBuilder b;
        b.Add({"BEFORE", 'C', 2}).Add(c).Add({"AFTER", 'C', 2});
        b.RawRow(" <<" + stored + ">>");
        // Gives each table its own file, because one test may have several of them open in the
        // same folder.
        static int serial = 0;
        t.SetTableName(b.Write(dir.Path("one" + std::to_string(++serial) + ".dbf")));
        t.SetActive(true);
    }
    // Index 1 is the column under test; 0 and 2 are its neighbours.
    TField& F() { return t.Fields(1); }
    // The column's bytes in the current buffer, with the neighbours' adjacent bytes.
    std::string Bytes() { return t.Current().substr(3); }
    ProbeDBF t;
};

TFieldValue Text(const char* s) { return TFieldValue::Text(s); }
TFieldValue Num(double v) { return TFieldValue::Number(v); }
TFieldValue Day(int y, int m, int d) { return TFieldValue::Date(rtl::EncodeDate(y, m, d)); }
TFieldValue Bool(bool b) { return TFieldValue::Logical(b); }
// A default-constructed value is null, which is what the tables below expect for cells that hold
// no readable value.
const TFieldValue Null;

// `stored` is a std::string, not a plain literal, so that a case can give its length and hold zero
// bytes.
struct ReadCase {
    TColumn column;
    std::string stored;
    TFieldValue expected;
};

// Null has to be handled first, since turning a null value into text raises EVariantError.
std::string Show(const TFieldValue& v) { return v.IsNull() ? "null" : v.ToText(); }

}  // namespace

// Blank text reads as an empty string, while a blank number or date reads as null. Text ends at
// its first zero byte, so "AB\0CD " gives "AB". Around a number zero bytes are trimmed like
// blanks, but one between digits makes the cell null. Byte A0 is not trimmed as a blank: only the
// plain blank after the last one goes.
TEST(DbfValues, ReadsByKind) {
    const ReadCase cases[] = {
        {{"S", 'C', 6}, "      ", Text("")},
        {{"S", 'C', 6}, std::string("AB\0CD ", 6), Text("AB")},
        {{"S", 'C', 6}, "ABCDEF", Text("ABCDEF")},
        {{"S", 'C', 6}, " \tAB\x01 ", Text("AB")},
        {{"S", 'C', 6},
         "\xA0"
         "AB \xA0 ",
         TFieldValue::Text(rtl::CharToOem("\xA0"
                                          "AB \xA0"))},
        {{"N", 'N', 6, 2}, "      ", Null},
        {{"N", 'N', 6, 2}, " 12.50", Num(12.5)},
        {{"N", 'N', 6, 2}, "-3.5e2", Num(-350)},
        {{"N", 'N', 6, 2}, std::string("\0 12\0\0", 6), Num(12)},
        {{"N", 'N', 6, 2},
         std::string(" 12\0"
                     "34",
                     6),
         Null},
        {{"N", 'N', 6, 2}, "abc   ", Null},
        // Stored numbers have a point, whatever the locale's separator is.
        {{"N", 'N', 6, 2}, "   1,5", Null},
        {{"D", 'D', 8}, "20000101", Day(2000, 1, 1)},
        {{"D", 'D', 8}, "19991231", Day(1999, 12, 31)},
        {{"D", 'D', 8}, "00000000", Null},
        {{"D", 'D', 8}, "        ", Null},
        {{"L", 'L', 1}, "Y", Bool(true)},
        {{"L", 'L', 1}, "S", Bool(true)},
        {{"L", 'L', 1}, "T", Bool(true)},
        {{"L", 'L', 1}, "N", Bool(false)},
        {{"L", 'L', 1}, "F", Bool(false)},
        {{"L", 'L', 1}, "t", Null},
        {{"L", 'L', 1}, "?", Null},
        {{"L", 'L', 1}, " ", Null},
        // No byte of its own: the "T" there is the first byte of the next column.
        {{"L", 'L', 0}, "T", Null},
    };
    TTempFolder dir;
    // The expected values are the same in both passes, which shows that reading stored bytes
    // doesn't depend on the locale's separators.
    for (char separator : {'.', ','}) {
        auto locale = rtl::KeepFormatSettings();
        FormatSettings().DecimalSeparator = separator;
        FormatSettings().DateSeparator = separator == ',' ? '.' : '/';
        for (const ReadCase& c : cases) {
            OneField one(dir, c.column, c.stored);
            EXPECT_EQ(one.F().Value(), c.expected)
                << c.column.Type << " '" << c.stored << "' gave " << Show(one.F().Value())
                << " with separator " << separator;
        }
    }
}

TEST(DbfValues, DayNumbersAndInvalidDates) {
    TTempFolder dir;
    OneField one(dir, {"D", 'D', 8}, "20000101");
    std::int32_t day = 0;
    ASSERT_TRUE(one.t.ReadFieldValue(one.F(), &day));
    // The 1999 full years before it have 1999 * 365 + 484 leap days = 730119 days, and counting
    // starts at 1, not 0.
    EXPECT_EQ(day, 730120);  // 1 January 2000 counted from 1 January 0001

    auto locale = rtl::KeepFormatSettings();
    FormatSettings().ShortDateFormat = "M/d/yyyy";
    FormatSettings().DateSeparator = '-';
    // Month 13 raises an error where blanks and zeros gave null. The message shows day, month and
    // year in that order, joined by the date separator set above, and does not follow the short
    // date format.
    OneField bad(dir, {"D", 'D', 8}, "20001301");
    EXPECT_TRUE(
        Raises<EConvertError>([&] { bad.F().Value(); }, "'01-13-2000' is not a valid date"));
    EXPECT_EQ(FormatSettings().ShortDateFormat, "M/d/yyyy");
}

TEST(DbfValues, WhatAReadLeavesInTheDestination) {
    TTempFolder dir;
    OneField blank(dir, {"N", 'N', 4}, "    ");
    // Starts at a value that no read here produces, so that "left alone" and "set to zero" can be
    // told apart.
    double number = 7.0;
    EXPECT_FALSE(blank.t.ReadFieldValue(blank.F(), &number));
    EXPECT_EQ(number, 7.0) << "a blank number leaves the destination alone";
    OneField letters(dir, {"N", 'N', 4}, "abcd");
    // Unreadable digits also return false but do store 0, so a caller must go by the result and
    // not by what the destination holds.
    EXPECT_FALSE(letters.t.ReadFieldValue(letters.F(), &number));
    EXPECT_EQ(number, 0.0);

    OneField full(dir, {"S", 'C', 4}, "WXYZ");
    // Four characters, the terminating zero and one spare byte: a text destination needs one byte
    // more than the column's width, and the "#" shows that nothing is written past that.
    char text[6];
    std::memset(text, '#', sizeof text);
    EXPECT_TRUE(full.t.ReadFieldValue(full.F(), text));
    EXPECT_EQ(std::string(text, 6), std::string("WXYZ\0#", 6));
    // The cell holds text, so the false comes from the null destination alone.
    EXPECT_FALSE(full.t.ReadFieldValue(full.F(), nullptr));
}

TEST(DbfValues, WritesByKind) {
    struct WriteCase {
        TColumn column;
        TFieldValue value;
        std::string stored;  // the column's bytes afterwards, between "<<" and ">>"
    };
    // Callers hand text over in the OEM code page and the write converts it back, so the stored
    // byte is C9 again. The input is computed because its OEM byte depends on the code page.
    const std::string oemE = rtl::CharToOem("\xC9");  // the OEM form of an accented letter
    // Text is aligned left, filled with blanks and cut at the width. Numbers are aligned right and
    // rounded to the column's decimals: 3.14159 becomes "    3.14" with two and "       3" with
    // none. Years take four digits, so 987 is stored as 0987.
    const WriteCase cases[] = {
        {{"S", 'C', 5}, Text("ABC"), "ABC  "},
        {{"S", 'C', 5}, Text("ABCDEFG"), "ABCDE"},
        {{"S", 'C', 5}, TFieldValue::Text(oemE + "t"), "\xC9t   "},
        {{"N", 'N', 8, 2}, Num(3.14159), "    3.14"},
        {{"N", 'N', 8, 0}, Num(3.14159), "       3"},
        {{"N", 'N', 8, 1}, Num(-2.5), "    -2.5"},
        {{"N", 'N', 4, 1}, Num(12.34), "12.3"},
        {{"D", 'D', 8}, Day(2000, 1, 1), "20000101"},
        {{"D", 'D', 8}, Day(987, 6, 5), "09870605"},
        {{"L", 'L', 1}, Bool(true), "T"},
        {{"L", 'L', 1}, Bool(false), "F"},
    };
    TTempFolder dir;
    for (char separator : {'.', ','}) {
        auto locale = rtl::KeepFormatSettings();
        FormatSettings().DecimalSeparator = separator;
        for (const WriteCase& c : cases) {
            // Filled with "?" so that a byte the write fails to cover stays visible.
            OneField one(dir, c.column, std::string(std::size_t(c.column.Width), '?'));
            one.t.Edit();
            one.F().SetValue(c.value);
            EXPECT_TRUE(one.t.Modified());
            // The ">>" belongs to the next column, so a write that runs past its own width fails
            // here too.
            EXPECT_EQ(one.Bytes(), c.stored + ">>") << Show(c.value) << " into " << c.column.Type;
        }
    }
}

// The values are read from the edited buffer before any Post. They include a leap day and the
// first day of the calendar, where the conversion between day number and date is most likely to
// slip.
TEST(DbfValues, ReadingBackWhatWasWrittenGivesTheSameValue) {
    TTempFolder dir;
    OneField one(dir, {"D", 'D', 8}, "19990101");
    one.t.Edit();
    for (TFieldValue v : {Day(1999, 1, 1), Day(2024, 2, 29), Day(1, 1, 1)}) {
        one.F().SetValue(v);
        EXPECT_EQ(one.F().Value(), v);
    }
}

TEST(DbfValues, NumbersThatCannotBeStoredAreRefused) {
    TTempFolder dir;
    // 123.4 takes five characters and the column has two. Text that is too long is cut, but a cut
    // number would be a different number, so it is refused.
    OneField one(dir, {"POP", 'N', 2, 1}, "12");
    one.t.Edit();
    // Taken after Edit, so that comparing with it shows the refusal came before any byte of the
    // buffer changed.
    const std::string before = one.t.Current();
    EXPECT_TRUE(Raises<EDBFError>([&] { one.F().SetValue(Num(123.4)); },
                                  "Field 'POP': 123.4 does not fit in 2 characters"));
    EXPECT_EQ(one.t.Current(), before);
    EXPECT_FALSE(one.t.Modified());
    for (double odd :
         {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()})
        EXPECT_THROW(one.F().SetValue(Num(odd)), EDBFError);
    EXPECT_EQ(one.t.Current(), before);
}

// Reading depends on the table having a record, while writing goes to the edit buffer. After
// Append the new text is therefore in the buffer, behind the blank deletion mark, yet the field
// still reads as null until Post makes it the first record.
TEST(DbfValues, EmptyTableReadsNothingButTakesWrites) {
    TTempFolder dir;
    TDbfBuilder b;
    b.Add({"NAME", 'C', 4});
    ProbeDBF t;
    t.SetTableName(b.Write(dir.Path("empty.dbf")));
    t.SetActive(true);
    EXPECT_TRUE(t.FieldByName("NAME").IsNull());
    EXPECT_THROW(t.FieldByName("NAME").Value().ToText(), EVariantError);
    EXPECT_THROW(t.FieldByName("NAME").SetValue(Text("x")), EDatabaseError) << "not editing";
    t.Append();
    t.FieldByName("NAME").SetValue(Text("abc"));
    EXPECT_TRUE(t.FieldByName("NAME").IsNull()) << "no record in the table yet";
    EXPECT_EQ(t.Current(), " abc ");
    t.Post();
    EXPECT_EQ(t.FieldByName("NAME").Value(), Text("abc"));
}

namespace {

// At namespace level because the handler is a plain function and has no other place to keep what
// it receives.
std::vector<std::string> shown;
void Capture(const std::string& text) { shown.push_back(text); }

// A field of a kind the table does not know; only a broken framework would hand one over.
class OddField : public TField {
public:
    // The overrides below are stubs: the test passes the field straight to the table's
    // ReadFieldValue and WriteFieldValue and doesn't go through them.
    OddField(TDataSet& d, const TFieldDef& def) : TField(d, def) {}
    TFieldValue Value() const override { return {}; }

protected:
    bool ToValueArea(const TFieldValue&, std::string&) const override { return false; }
};

}  // namespace

TEST(DbfValues, UnknownKindShowsAMessageAndChangesNothing) {
    TTempFolder dir;
    OneField one(dir, {"S", 'C', 2}, "ab");
    // The handler is shared by all data sets, so the previous one is kept and put back before the
    // captured messages are compared.
    auto previous = db::SetDataSetMessageHandler(&Capture);
    shown.clear();
    TFieldDef def("ODD", ftUnknown, 0, false, 2);
    OddField odd(one.t, def);
    char area[8] = {};
    EXPECT_FALSE(one.t.ReadFieldValue(odd, area));
    one.t.Edit();
    const std::string before = one.t.Current();
    one.t.WriteFieldValue(odd, "xy");
    EXPECT_EQ(one.t.Current(), before);
    // A modified record therefore doesn't prove that a byte changed. Refused numbers differ: they
    // raise an error and leave this flag unset.
    EXPECT_TRUE(one.t.Modified()) << "the change notification is still sent";
    db::SetDataSetMessageHandler(previous);
    EXPECT_EQ(shown, (std::vector<std::string>{"very bad error in get field data",
                                               "very bad error in setfield data"}));
}

TEST(DbfValues, NarrowDateFieldStaysInsideItsBytes) {
    TTempFolder dir;
    // Eight bytes from the date's start would read the valid 20000101.
    TDbfBuilder b;
    // The two columns lie side by side as "200001" and "01". The read has to fail on its own six
    // bytes, and the eight-character date written below must be refused, or it would overwrite
    // NEXT.
    b.Add({"D", 'D', 6}).Add({"NEXT", 'C', 2}).Row({"200001", "01"});
    ProbeDBF t;
    t.SetTableName(b.Write(dir.Path("narrow.dbf")));
    t.SetActive(true);
    EXPECT_THROW(t.Fields(0).Value(), EConvertError);
    t.Edit();
    EXPECT_THROW(t.Fields(0).SetValue(Day(1999, 12, 31)), EDBFError);
    EXPECT_EQ(t.Current(), " 20000101");
}

TEST(DbfValues, LogicalFieldWithoutBytesLeavesItsNeighbourAlone) {
    TTempFolder dir;
    TDbfBuilder b;
    // Without a width, OK starts at the same byte as NEXT. Reading that byte would give true, and
    // writing false would replace the neighbour's "T" with "F".
    b.Add({"OK", 'L', 0}).Add({"NEXT", 'C', 1}).Row({"", "T"});
    ProbeDBF t;
    t.SetTableName(b.Write(dir.Path("flagless.dbf")));
    t.SetActive(true);
    EXPECT_TRUE(t.Fields(0).IsNull());
    t.Edit();
    EXPECT_THROW(t.Fields(0).SetValue(Bool(false)), EDBFError);
    EXPECT_EQ(t.Current(), " T");
}

TEST(DbfValues, DatesOutsideTheCalendarAreRefused) {
    TTempFolder dir;
    OneField one(dir, {"D", 'D', 8}, "19990101");
    one.t.Edit();
    const std::string before = one.t.Current();
    // Day numbers 1 and 3652059 are the first and the last day of the years 1 to 9999.
    for (std::int32_t day : {0, -1, 3652060, INT32_MIN}) {
        // Passes the day number directly, because Day() builds its value from a year, month and
        // day and so doesn't suit numbers outside the calendar.
        EXPECT_TRUE(Raises<EDBFError>(
            [&] { one.t.WriteFieldValue(one.F(), &day); },
            "Field 'D': day number " + std::to_string(day) + " is no date of the years 1 to 9999"));
        EXPECT_EQ(one.t.Current(), before);
        EXPECT_FALSE(one.t.Modified());
    }
    // Both ends are accepted. The upper one is 9999 * 365 + 2424 leap days = 3652059, so the
    // 3652060 refused above is the first day of year 10000, which four digits can't hold.
    for (auto [day, stored] : {std::pair{1, "00010101"}, std::pair{3652059, "99991231"}}) {
        std::int32_t d = day;
        one.t.WriteFieldValue(one.F(), &d);
        EXPECT_EQ(one.Bytes(), std::string(stored) + ">>");
    }
}
