// The column scan and the conversion of field bytes must give what the cursor gives: the same
// rows, the same bytes, the same deletion marks and the same values, whatever the header
// claims and wherever the file ends; and a match decided on the bytes must be what the text
// would say.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "dbf/ColumnScan.h"
#include "dbf/FieldMatch.h"
#include "platform/db/Field.h"
#include "platform/rtl/CodePage.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FormatSettings.h"
#include "tests/dbf/DbfFixture.h"

using namespace dbftest;

namespace {

// One row as a walk shows it, the form in which the cursor, the scan and the blocks are compared.
// A null value and a value whose reading raised stay apart: the first is a held TFieldValue, the
// second an empty optional.
struct TRowSeen {
    std::string Bytes;
    bool Deleted = false;
    // The field's value, or nothing where reading it raised.
    std::optional<TFieldValue> Value;
    // Compares all three members, so rows whose values both raised are equal only if their bytes
    // and marks agree too.
    bool operator==(const TRowSeen&) const = default;
};

// Turns a failed conversion into an empty result, so that a row raising in one walk must raise in
// the other. Only EConvertError is caught; another exception leaves the walk and fails the test.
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
    // Bytes, mark and value are taken while the cursor stands on the row, since each of these
    // calls answers for the current record.
    for (t.First(); !t.Eof(); t.Next())
        rows.push_back({std::string(t.FieldBytes(field)), t.CurrentRecordDeleted(),
                        ValueOrRaised([&] { return field.Value(); })});
    return rows;
}

std::vector<TRowSeen> ByScan(TDBF& t, const TField& field) {
    std::vector<TRowSeen> rows;
    // Next comes before the first row is read as well as between rows; its false result ends the
    // walk.
    for (TColumnScan scan(t, field); scan.Next();) {
        // Row numbers start at 0 and count deleted rows too: before the third row is added, rows
        // holds two and Row() must be 2.
        EXPECT_EQ(scan.Row(), std::int64_t(rows.size()));
        // The conversion below gets this copy and not the cursor's record, so the value can only
        // come from the bytes the scan gave.
        const std::string bytes(scan.Bytes());
        rows.push_back(
            {bytes, scan.Deleted(), ValueOrRaised([&] { return t.FieldValueOf(field, bytes); })});
    }
    return rows;
}

// The same walk a block of up to `most` rows at a time.
std::vector<TRowSeen> ByBlocks(TDBF& t, const TField& field, std::size_t most) {
    std::vector<TRowSeen> rows;
    TColumnScan scan(t, field);
    const unsigned char* records = nullptr;
    // A count of 0 ends the walk. Otherwise records points at the first of count records lying one
    // after another.
    while (const std::size_t count = scan.NextRows(most, records)) {
        EXPECT_LE(count, most);
        // After a block, Row() is the number of its last row. Six rows taken four at a time may
        // come as 4 and 2: Row() is then 3 and later 5, one less than the rows delivered so far.
        EXPECT_EQ(scan.Row() + 1, std::int64_t(rows.size() + count));
        for (std::size_t i = 0; i < count; ++i) {
            // Records are RecordLength() bytes apart, and FieldOffset() counts from the start of
            // the record, not from the field before. The deletion mark is read from that same
            // start.
            const unsigned char* record = records + i * scan.RecordLength();
            const std::string bytes(reinterpret_cast<const char*>(record) + scan.FieldOffset(),
                                    scan.FieldWidth());
            rows.push_back({bytes, TColumnScan::Deleted(record),
                            ValueOrRaised([&] { return t.FieldValueOf(field, bytes); })});
        }
    }
    // A finished scan must stay finished: asking once more gives 0 again, not a fresh start or a
    // stale block.
    EXPECT_EQ(scan.NextRows(most, records), 0u);
    return rows;
}

TDbfBuilder Columns() {
    TDbfBuilder b;
    b.Add({"NAME", 'C', 6}).Add({"N", 'N', 7, 2}).Add({"WHEN", 'D', 8}).Add({"OK", 'L', 1});
    return b;
}

}  // namespace

// The cursor's rows are the reference and no case states a row count of its own. A header counting
// 3 over six stored rows therefore checks that all the walks stop at the same place, wherever that
// is.
TEST(ColumnScan, GivesTheRowsBytesMarksAndValuesTheCursorGives) {
    // One row of each: text with 8-bit and control bytes, numbers in several stored forms,
    // dates good, blank and impossible, logicals of every letter.
    auto rows = [](TDbfBuilder b) {
        // The length passed with "a\0b" keeps its zero byte; built from the plain literal, the
        // string would end after the "a". The date 19991301 has month 13, so its row covers a
        // value that raises.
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
    // Every case writes the same path. The table object is local to one pass, so it is destroyed
    // before the next case replaces the file.
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        TDBF t;
        t.SetTableName(c.table.Write(dir.Path("t.dbf")));
        // The scan delivers deleted rows with their mark. Without this the cursor would pass over
        // the row "gone", and the row numbers and lists would no longer line up.
        t.SetIncludeDeleted(true);
        t.SetActive(true);
        for (const char* column : {"NAME", "N", "WHEN", "OK"}) {
            SCOPED_TRACE(column);
            const TField& field = t.FieldByName(column);
            const std::vector<TRowSeen> byCursor = ByCursor(t, field);
            EXPECT_EQ(ByScan(t, field), byCursor);
            // Blocks of one row, blocks that split the six rows, and a limit above the rows of
            // every case, where the end of the data and not the limit ends the block.
            for (const std::size_t most : {1, 4, 4096})
                EXPECT_EQ(ByBlocks(t, field, most), byCursor);
        }
    }
}

// A match may leave a pair undecided, but a decision must equal comparing the value's text with
// the chosen one. Each pair is asked twice, singly through Decide and as part of a block through
// DecideRows, and both answers are held to that rule.
TEST(FieldMatch, DecidesOnlyWhereTheTextWouldAgree) {
    TTempFolder dir;
    // These go into fields of 6, 11 and 20 bytes. The ten and eleven bytes of "abcdefghij" and
    // "abcdefghijk" thus run past the field, just fill or nearly fill it, or leave room.
    const std::vector<std::string> texts = {"abc",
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
                                            "a b c",
                                            "abcabc",
                                            "a\x01c",
                                            "abc\x01",
                                            std::string("abc\0xy", 6),
                                            "\xE9t\xE9",
                                            "abcdefghij",
                                            "abcdefghijk",
                                            "abcdefgh j",
                                            " abcdefghij"};
    // Several spellings of one number stand beside close neighbours. As a double
    // 1.4999999999999999 rounds to 1.5, and 99999999999999999 to 1e17, so comparing digits alone
    // can disagree with comparing values. 12345678901234567890 is beyond a signed 64-bit integer.
    const std::vector<std::string> numbers = {"1.5",
                                              "  1.50",
                                              "+1.5",
                                              "-1.5",
                                              "1.4999999999999999",
                                              "15e-1",
                                              "0",
                                              "-0",
                                              "0.000",
                                              "",
                                              "abc",
                                              "1.5.",
                                              ".5",
                                              "5.",
                                              "100",
                                              "1e2",
                                              "1234567890123456789",
                                              "12345678901234567890",
                                              "0.0000000000000000000000000001",
                                              "99999999999999999",
                                              "-",
                                              "1,5"};
    // 19000101, 20000101 and 21000101 differ only in the century, so a format with a two-digit
    // year gives them one text. Others hold blanks among the digits or are shorter than eight
    // bytes.
    const std::vector<std::string> dates = {
        "20000101", "2000 1 1", " 2000101", "00101   ", "19991231", "",        "00000000",
        "2000011",  "20000102", "21000101", "19000101", "0001 101", "99991231"};
    struct Case {
        TColumn column;
        const std::vector<std::string>* stored;
        std::string dateFormat;
        bool decides;  // whether most pairs must be decided on the bytes
    } cases[] = {
        {{"T", 'C', 6}, &texts, "dd/MM/yyyy", rtl::AnsiToOemBytes() != nullptr},
        {{"T", 'C', 11}, &texts, "dd/MM/yyyy", rtl::AnsiToOemBytes() != nullptr},
        {{"T", 'C', 20}, &texts, "dd/MM/yyyy", rtl::AnsiToOemBytes() != nullptr},
        {{"N", 'N', 22, 3}, &numbers, "dd/MM/yyyy", true},
        {{"D", 'D', 8}, &dates, "dd/MM/yyyy", true},
        {{"D", 'D', 8}, &dates, "d/M/yyyy", true},
        {{"D", 'D', 8}, &dates, "yyyyMMdd", false},    // no text of it reads back as a date
        {{"D", 'D', 6}, &dates, "dd/MM/yyyy", false},  // six bytes, the day's blank: none valid
        {{"D", 'D', 8}, &dates, "d/M/yy", false},      // 1900 and 2000 alike
        {{"D", 'D', 8}, &dates, "dMyyyy", false},      // 1 November and 11 January alike
    };
    for (const char separator : {'.', ','}) {
        auto locale = rtl::KeepFormatSettings();
        FormatSettings().DecimalSeparator = separator;
        FormatSettings().DateSeparator = separator == ',' ? '.' : '-';
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(1, c.column.Type) + " with " + separator + " and " +
                         c.dateFormat);
            // Set before the match is built and left alone until its answers are checked, because
            // the text of a date depends on it.
            FormatSettings().ShortDateFormat = c.dateFormat;
            TDbfBuilder b;
            b.Add(c.column);
            for (const std::string& s : *c.stored) b.Row({s});
            TDBF t;
            t.SetTableName(b.Write(dir.Path("t.dbf")));
            t.SetActive(true);
            const TField& field = t.FieldByName(c.column.Name);
            // The value's text, or nothing where reading it raises.
            auto textOf = [&](const std::string& bytes) -> std::optional<std::string> {
                try {
                    const TFieldValue v = t.FieldValueOf(field, bytes);
                    // A null value counts as the empty text, so choosing "" must select it.
                    return v.IsNull() ? std::string() : v.ToText();
                } catch (const EConvertError&) {
                    return std::nullopt;
                }
            };
            // Fixed values that need not belong to any row. "1-1-2000" is the text of 20000101
            // only under d/M/yyyy with '-' as separator; in the pass with '.' it must not match.
            std::vector<std::string> chosen = {"",     "abc ", std::string("ab\0", 3),
                                               "1.50", "x",    "1-1-2000"},
                                     bytes;
            for (t.First(); !t.Eof(); t.Next()) {
                bytes.emplace_back(t.FieldBytes(field));
                // Each readable row adds its own text, so the pairs include real matches and not
                // only refusals. Rows that raise have no text to add.
                if (const auto text = textOf(bytes.back())) chosen.push_back(*text);
            }
            // The rows side by side, as a block of records holds their fields.
            std::string block;
            // The bar makes the distance between rows one more than the field's width: six-byte
            // fields start at 0, 7 and 14. A match reading past its field would meet the bar.
            for (const std::string& row : bytes) block += row + "|";
            int decided = 0;
            for (const std::string& value : chosen) {
                const TFieldMatch match(t, field, value);
                std::vector<TFieldMatch::TDecision> inBlock(bytes.size());
                match.DecideRows(reinterpret_cast<const unsigned char*>(block.data()), bytes.size(),
                                 bytes.front().size() + 1, inBlock.data());
                for (std::size_t i = 0; i < bytes.size(); ++i) {
                    const std::string& row = bytes[i];
                    const std::optional<bool> is = match.Decide(row);
                    // Skipped only if both ways leave the pair open. One may decide where the
                    // other does not, and then the one answer is checked.
                    if (!is && inBlock[i] == TFieldMatch::kUndecided) continue;
                    ++decided;
                    const auto text = textOf(row);
                    // Even a "no" is wrong for a row whose text raises, since it would hide the
                    // error that reading the value gives.
                    EXPECT_TRUE(text) << "'" << row << "' raises, but was decided";
                    if (is) {
                        EXPECT_EQ(*is, text == value)
                            << "'" << row << "' against '" << value << "'";
                    }
                    if (inBlock[i] != TFieldMatch::kUndecided) {
                        EXPECT_EQ(inBlock[i] == TFieldMatch::kYes, text == value)
                            << "'" << row << "' against '" << value << "' in a block";
                    }
                }
            }
            // Where nothing is decided the test proves nothing.
            if (c.decides) {
                // Guards against a match that passes by deciding nothing. If all 21 texts can be
                // read, there are 27 chosen values and 567 pairs, of which at least 190 must be
                // decided in one way or the other.
                EXPECT_GT(decided, int(chosen.size() * bytes.size()) / 3) << decided;
            }
        }
    }
}
