// The record filter: one comparison of a column with a constant, decided on the stored bytes.
#include <gtest/gtest.h>

#include "platform/rtl/FormatSettings.h"
#include "tests/dbf/DbfFixture.h"

using namespace dbftest;

namespace {

// One column of each kind, filled in this order by both tests' rows. It returns a new builder at
// each call, so no row of an earlier case stays behind.
TDbfBuilder Schema() {
    TDbfBuilder b;
    b.Add({"NAME", 'C', 8}).Add({"POP", 'N', 9, 2}).Add({"BUILT", 'D', 8}).Add({"FLAG", 'L', 1});
    return b;
}

// The defaults are the record that a case written as {} gets. Naming only the first member, as in
// {"mit"}, replaces the name and keeps the other three.
struct Record {
    const char* name = "Smith";
    const char* pop = "  1000.50";
    const char* built = "19990101";
    const char* flag = "T";
};

// `separator` stands last so that a case which doesn't depend on the locale can leave it out.
struct FilterCase {
    const char* filter;
    Record record;
    bool kept;
    char separator = '.';  // the locale's decimal separator for this case
};

}  // namespace

// Each case gets a table of one record and opens it with the filter already on, so being at the
// end right after opening means that the record was rejected.
TEST(DbfFilter, DecidesEachRecordOnItsStoredBytes) {
    const Record blankName{"", "  1000.50", "19990101", "T"};
    const Record blankPop{"Smith", "", "19990101", "T"};
    // Dropping quotes by position takes the first and last character whatever they are: NAME=Smith
    // compares with "mit", which rejects "Smith" and keeps a record named "mit". A blank name
    // equals an empty constant, but a blank number fails both POP<99999 and POP>=0, so it doesn't
    // count as zero.
    const FilterCase cases[] = {
        // no operator, or no such column: everything stays
        {"", {}, true},
        {"NAME", {}, true},
        {"TOWN='Smith'", {}, true},
        {"NAME<>'x'", {}, true},   // ">" first: the column would be "NAME<"
        {"NAME='a>b'", {}, true},  // the ">" in the value is found first
        // text: quotes dropped by position, bytes compared as unsigned codes
        {"NAME='Smith'", {}, true},
        {"name='Smith'", {}, true},
        {"NAME='smith'", {}, false},
        {"NAME ='Smith'", {}, true},
        {"NAME = 'Smith'", {}, false},  // the blank is dropped, the quote stays
        {"NAME='Smith' ", {}, false},   // the blank is dropped at the end, the quote stays
        {"NAME=' Smith '", {}, true},
        {"NAME=Smith", {}, false},
        {"NAME=Smith", {"mit"}, true},
        {"NAME=", blankName, true},
        {"NAME=''", blankName, true},
        {"NAME=''", {}, false},
        {"NAME>='M'", {}, true},
        {"NAME>= 'M'", {}, true},
        {"NAME<='M'", {}, false},
        {"NAME>'Smith'", {}, false},
        {"NAME>'Smit'", {}, true},
        {"NAME<'Smithy'", {}, true},
        {"NAME>='Smith'", {}, true},
        {"NAME<='Smith'", {}, true},
        {"NAME>'z'", {"\xE9t\xE9"}, true},
        {"NAME>", {}, false},
        // numbers
        {"POP>=1000.5", {}, true},
        {"POP >= 1000.5", {}, true},
        {"POP>=1000,5", {}, false},
        {"POP>=1000,5", {}, true, ','},
        {"POP>=1000.5", {}, true, ','},
        {"POP>=1", {"Smith", "   1000,5", "19990101", "T"}, false, ','},  // stored: a point
        {"POP>1000.5", {}, false},
        {"POP<1000.51", {}, true},
        {"POP<=1000.5", {}, true},
        {"POP=1000.5", {}, true},
        {"POP==1000.5", {}, true},
        {"POP=1000.4", {}, false},
        {"POP=abc", {}, false},
        {"POP>", {}, false},
        {"POP=", {}, false},
        {"POP<99999", blankPop, false},
        {"POP>=0", blankPop, false},
        // dates, written as yyyymmdd
        {"BUILT>=19990101", {}, true},
        {"BUILT>=19990101", {}, true, ','},
        {"BUILT>19990101", {}, false},
        {"BUILT<20000101", {}, true},
        {"BUILT = 19990101", {}, true},
        {"BUILT<=19981231", {}, false},
        {"BUILT>=19990101", {"Smith", "1", "", "T"}, false},
        {"BUILT>=19990101", {"Smith", "1", "00000000", "T"}, false},
        {"BUILT>=1999", {}, false},
        {"BUILT>=19991301", {}, false},
        // logical columns cannot be filtered
        {"FLAG='T'", {}, false},
        {"FLAG=T", {}, false},
    };
    TTempFolder dir;
    // All cases share this path. The table of one pass is destroyed before the next pass writes
    // the file again.
    const std::string path = dir.Path("t.dbf");
    for (const FilterCase& c : cases) {
        // Held in a named variable so that it lasts for the whole pass; the lines below change
        // settings that other code shares.
        auto locale = rtl::KeepFormatSettings();
        FormatSettings().DecimalSeparator = c.separator;
        FormatSettings().DateSeparator = c.separator == ',' ? '.' : '/';
        Schema().Row({c.record.name, c.record.pop, c.record.built, c.record.flag}).Write(path);
        TDBF t;
        t.SetTableName(path);
        // Filter and switch are set before opening, so opening itself has to pass over a rejected
        // record; nothing here calls First.
        t.SetFilter(c.filter);
        t.SetFiltered(true);
        t.SetActive(true);
        EXPECT_EQ(!t.Eof(), c.kept) << "filter \"" << c.filter << "\" on NAME '" << c.record.name
                                    << "' with separator " << c.separator;
    }
}

// With POP>=50, record 1 fails on its value and record 3 is deleted, which leaves 2, 4 and 5. The
// survivors keep their own record numbers, and the record count stays 5.
TEST(DbfFilter, CursorSkipsRejectedRecordsLikeDeletedOnes) {
    TTempFolder dir;
    TDbfBuilder b = Schema();
    b.Row({"a", "5", "20010101", "T"});
    b.Row({"b", "50", "20010101", "T"});
    b.Row({"c", "500", "20010101", "T"}, true);  // would pass, but is deleted
    // The text fills the eight bytes of the date column but is no date. It does no harm while the
    // filter looks at POP and matters once it compares BUILT.
    b.Row({"d", "60", "bad date", "T"});
    b.Row({"e", "70", "20010101", "T"});
    auto locale = rtl::KeepFormatSettings();
    // Unlike the stored yyyymmdd form, and checked again after the date filter has run, so a parse
    // that left its own format behind would show.
    FormatSettings().ShortDateFormat = "M/d/yyyy";

    ProbeDBF t;
    t.SetTableName(b.Write(dir.Path("t.dbf")));
    t.SetActive(true);
    t.SetFilter("POP>=50");
    t.SetFiltered(true);
    EXPECT_EQ(t.FieldByName("NAME").AsString(), "a") << "setting the filter fetches nothing";
    EXPECT_EQ(Walk(t), (std::vector<int>{2, 4, 5}));
    EXPECT_EQ(t.RecordCount(), 5);

    std::vector<std::string> back;
    // Going back must skip the same records: after "b", Prior finds only the rejected record 1 and
    // reports the beginning instead of stopping on it.
    for (t.Last(); !t.Bof(); t.Prior()) back.push_back(t.FieldByName("NAME").AsString());
    EXPECT_EQ(back, (std::vector<std::string>{"e", "d", "b"}));

    // Replacing the text while the filter is on applies to the next walk. The unreadable date
    // rejects its record without raising an error.
    t.SetFilter("BUILT>=20000101");  // record 4's date does not parse
    EXPECT_EQ(Walk(t), (std::vector<int>{1, 2, 5}));
    EXPECT_EQ(FormatSettings().ShortDateFormat, "M/d/yyyy");

    t.SetRecNo(4);
    EXPECT_EQ(t.FieldByName("NAME").AsString(), "e")
        << "a rejected record number lands on the next";

    // With the filter off only the deleted record 3 is skipped, so the record with the bad date is
    // back.
    t.SetFiltered(false);
    EXPECT_EQ(Walk(t), (std::vector<int>{1, 2, 4, 5}));
}
