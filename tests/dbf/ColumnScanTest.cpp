// The column scan and the conversion of field bytes must give what the cursor gives: the same
// rows, the same bytes, the same deletion marks and the same values, whatever the header
// claims and wherever the file ends.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "dbf/ColumnScan.h"
#include "platform/db/Field.h"
#include "platform/rtl/Exceptions.h"
#include "tests/dbf/DbfFixture.h"

using namespace dbftest;

namespace {

struct TRowSeen {
    std::string Bytes;
    bool Deleted = false;
    // The field's value, or nothing where reading it raised.
    std::optional<TFieldValue> Value;
    bool operator==(const TRowSeen&) const = default;
};

std::optional<TFieldValue> ValueOrRaised(const auto& read) {
    try {
        return read();
    } catch (const EConvertError&) {
        return std::nullopt;
    }
}

// Every row a walk with IncludeDeleted visits, as the cursor shows it.
std::vector<TRowSeen> ByCursor(TDBF& t, const TField& field) {
    std::vector<TRowSeen> rows;
    for (t.First(); !t.Eof(); t.Next())
        rows.push_back({std::string(t.FieldBytes(field)), t.CurrentRecordDeleted(),
                        ValueOrRaised([&] { return field.Value(); })});
    return rows;
}

std::vector<TRowSeen> ByScan(TDBF& t, const TField& field) {
    std::vector<TRowSeen> rows;
    for (TColumnScan scan(t, field); scan.Next();) {
        EXPECT_EQ(scan.Row(), std::int64_t(rows.size()));
        const std::string bytes(scan.Bytes());
        rows.push_back(
            {bytes, scan.Deleted(), ValueOrRaised([&] { return t.FieldValueOf(field, bytes); })});
    }
    return rows;
}

TDbfBuilder Columns() {
    TDbfBuilder b;
    b.Add({"NAME", 'C', 6}).Add({"N", 'N', 7, 2}).Add({"WHEN", 'D', 8}).Add({"OK", 'L', 1});
    return b;
}

}  // namespace

TEST(ColumnScan, GivesTheRowsBytesMarksAndValuesTheCursorGives) {
    // One row of each: text with 8-bit and control bytes, numbers in several stored forms,
    // dates good, blank and impossible, logicals of every letter.
    auto rows = [](TDbfBuilder b) {
        return b.Row({" Caf\xE9", "   1.50", "19991231", "T"})
            .Row({"gone", "  -2e1", "20000229", "F"}, true)
            .Row({std::string("a\0b", 3), "", "", "?"})
            .Row({"\x01x \x1F", "+001.5", "19991301", "y"})
            .Row({"", "  abc", "00000000", "N"})
            .Row({"\xFF\xE9\xC4", "1.5", "  991231", "Y"});
    };
    struct Case {
        const char* what;
        TDbfBuilder table;
    } cases[] = {
        {"rows as counted, with the end-of-file marker", rows(Columns()).Tail("\x1A")},
        {"a header counting more rows than the file holds, the last cut short inside a field",
         rows(Columns()).RawRow(" short  4").RecordCount(40)},
        {"a header counting fewer rows than the file holds", rows(Columns()).RecordCount(3)},
        {"a header counting no rows", rows(Columns()).RecordCount(0)},
        {"a header with a negative count", rows(Columns()).RecordCount(-5)},
        {"no rows at all", Columns()},
    };
    TTempFolder dir;
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        TDBF t;
        t.SetTableName(c.table.Write(dir.Path("t.dbf")));
        t.SetIncludeDeleted(true);
        t.SetActive(true);
        for (const char* column : {"NAME", "N", "WHEN", "OK"}) {
            SCOPED_TRACE(column);
            const TField& field = t.FieldByName(column);
            EXPECT_EQ(ByScan(t, field), ByCursor(t, field));
        }
    }
}

TEST(ColumnScan, ATextFieldDecidesOnItsBytesAsItsTextWould) {
    TTempFolder dir;
    const std::vector<std::string> stored = {"abc",
                                             " abc  ",
                                             "ABC",
                                             "ab",
                                             "abcd",
                                             std::string("ab\0c", 4),
                                             "\x01"
                                             "abc\x1F",
                                             "",
                                             "Caf\xE9",
                                             "Caf\x82",
                                             "\xFF\xE9",
                                             "a b c"};
    TDbfBuilder b;
    b.Add({"T", 'C', 6}).Add({"N", 'N', 6});
    for (const std::string& s : stored) b.Row({s, "1"});
    TDBF t;
    t.SetTableName(b.Write(dir.Path("t.dbf")));
    t.SetActive(true);
    const TField& text = t.FieldByName("T");
    std::vector<std::string> texts, bytes;
    for (t.First(); !t.Eof(); t.Next()) {
        texts.push_back(text.AsString());
        bytes.emplace_back(t.FieldBytes(text));
    }
    texts.push_back("abc ");
    texts.push_back(std::string("ab\0", 3));
    for (const std::string& row : bytes)
        for (const std::string& value : texts) {
            const std::optional<bool> is = t.TextFieldIs(text, row, value);
            if (!is) GTEST_SKIP() << "this system's code pages do not convert byte by byte";
            EXPECT_EQ(*is, t.FieldValueOf(text, row).AsText() == value)
                << "'" << row << "' against '" << value << "'";
        }
    EXPECT_EQ(t.TextFieldIs(t.FieldByName("N"), "     1", "1"), std::nullopt);
}
