// The column choice, the value list and the Import button, as a user reaches them.
#include "tests/support/DialogFixture.h"

namespace {

using namespace testsupport;

const std::string kE0115 = "E0115 File is not an ArcView SHP file - Invalid magic number";
const std::string kE0117 = "E0117 Error opening ArcView dbf file";

struct TValueCase {
    const char* Name;
    sample::TDbfColumn Column;
    std::vector<std::string> Cells;  // one record each; "*" prefix marks a deleted record
    std::vector<std::string> Listed;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of the
// struct's bytes.
void PrintTo(const TValueCase& c, std::ostream* out) { *out << c.Name; }

class ValueList : public DialogFixture, public ::testing::WithParamInterface<TValueCase> {};
// The column choice, the value pick and the Import button beyond the listing.
class Dialog : public DialogFixture {};

TEST_P(ValueList, ListsTheDistinctValueTextsSortedWithoutRegardToCase) {
    const TValueCase& c = GetParam();
    sample::TDbfTable table{{c.Column}, {}};
    for (const std::string& cell : c.Cells) {
        // "*gone" becomes a deleted row whose cell is "gone"; a live value that starts with an
        // asterisk therefore cannot be written in these cases.
        const bool deleted = !cell.empty() && cell[0] == '*';
        table.Rows.push_back({deleted, {deleted ? cell.substr(1) : cell}});
    }
    Choose(WriteRoads(table));
    ui_->ClearMessageBoxes();

    PickColumn(c.Column.Name);

    EXPECT_EQ(Boxes(), std::vector<std::string>{});
    EXPECT_EQ(form_.SelectValueCombo->Items(), c.Listed);
    EXPECT_EQ(form_.SelectValueCombo->ItemIndex(), -1);
    EXPECT_EQ(ui_->CursorHistory(), (std::vector<TCursor>{crHourGlass, crDefault}));
}

// In the first case "b" and "A" come first and are kept, "a" and "B" differ from them only in case
// and are dropped, and sorting puts "A" ahead. Numbers sort as text, so "10" precedes "9". Among
// the logical cells "T" and "y" both give "True", "N" gives "False" and "?" the empty text. The
// last argument names each test after its case, so a case name must be unique and hold no spaces.
INSTANTIATE_TEST_SUITE_P(
    Cases, ValueList,
    ::testing::Values(
        TValueCase{
            "FirstFormOfACaseVariantWins", {"KIND", 'C', 4}, {"b", "A", "a", "B"}, {"A", "b"}},
        TValueCase{"NumbersInTextOrder", {"LANES", 'N', 3}, {"9", "10", "9"}, {"10", "9"}},
        TValueCase{"EmptyTextFirst", {"KIND", 'C', 4}, {"x", "", "w", ""}, {"", "w", "x"}},
        TValueCase{"BlankNumberIsAnEmptyEntry", {"LANES", 'N', 3}, {"4", "", "2"}, {"", "2", "4"}},
        TValueCase{"BlankDateAndLogical",
                   {"OPENED", 'D', 8},
                   {"19640901", "", "20001231"},
                   {"", "01/09/1964", "31/12/2000"}},
        TValueCase{"LogicalValues", {"TOLL", 'L', 1}, {"T", "?", "N", "y"}, {"", "False", "True"}},
        TValueCase{
            "DeletedRecordsAreNotVisited", {"KIND", 'C', 4}, {"x", "*gone", "y"}, {"x", "y"}},
        TValueCase{"NoRecords", {"KIND", 'C', 4}, {}, {}}),
    [](const auto& info) { return std::string(info.param.Name); });

// The first date is readable and the second has month 13. The list must end up empty, not holding
// the one value read before the failure.
TEST_F(Dialog, AnUnreadableDateEndsTheListingAsAnAssertionWithTheCursorBack) {
    Choose(WriteRoads(Table({{"OPENED", 'D', 8}}, {{"19640901"}, {"19641301"}})));
    PickColumn("OPENED");
    EXPECT_EQ(Boxes(), std::vector<std::string>{kListingFailed});
    EXPECT_TRUE(form_.SelectValueCombo->Items().empty());
    EXPECT_EQ(ui_->CursorHistory(), (std::vector<TCursor>{crHourGlass, crDefault}));
}

TEST_F(Dialog, AMissingTableGivesE0117AndAnEmptyList) {
    const std::string path = WriteRoads(Table({{"KIND", 'C', 4}}, {{"x"}}));
    Choose(path);
    // The table goes only after the file was chosen, so the probe has read it and the pick is the
    // first to miss it.
    std::filesystem::remove(dir_.Path("roads.dbf"));
    PickColumn("KIND");
    EXPECT_EQ(Boxes(), std::vector<std::string>{kE0117});
    EXPECT_TRUE(form_.SelectValueCombo->Items().empty());
    EXPECT_EQ(ui_->CursorHistory(), (std::vector<TCursor>{crHourGlass, crDefault}));
}

TEST_F(Dialog, SelectAllClearsTheValuesAndOpensNoTable) {
    Choose(WriteRoads(Table({{"KIND", 'C', 4}}, {{"x"}})));
    PickColumn("KIND");
    // If the list were empty already, the check after "Select All" would prove nothing.
    ASSERT_FALSE(form_.SelectValueCombo->Items().empty());
    std::filesystem::remove(dir_.Path("roads.dbf"));  // a table it opened would fail now
    PickColumn("Select All");
    EXPECT_TRUE(form_.SelectValueCombo->Items().empty());
    EXPECT_TRUE(Boxes().empty());
}

// BasePath takes off three characters; "ab" has only two, so the base is empty and the companion's
// name is the bare extension. The test relies on the working folder holding no such file.
TEST_F(Dialog, APathShorterThanItsExtensionLooksForATableNamedDbf) {
    form_.SHPSourceEdit->SetText("ab");
    form_.SelectColCombo->SetItems({"Select All", "KIND"});
    form_.SelectColCombo->SelectByUser(1);
    EXPECT_EQ(Boxes(), std::vector<std::string>{kE0117});
}

#ifndef _WIN32
// A data set whose name differs from the chosen one only in letter case, beside it in a folder
// where names are case-sensitive: the probe and the value list read the chosen one's table,
// whatever the case of its extension.
TEST_F(Dialog, TheChosenFilesTableIsReadEvenBesideANameThatDiffersInCase) {
    // The two tables have different columns, so the column list alone tells which was read:
    // "DEPTH" in it would mean the neighbour's.
    const auto own = Table({{"KIND", 'C', 4}}, {{"x"}, {"y"}});
    const auto other = Table({{"DEPTH", 'N', 4}}, {{"1"}});
    sample::WriteFile(dir_.Path("roads.SHP"), sample::ShpBytes(Roads()));
    sample::WriteFile(dir_.Path("roads.DBF"), sample::DbfBytes(own));
    Write("Roads", sample::ShpBytes(Roads()), &other);

    Choose(dir_.Path("roads.SHP"));
    EXPECT_EQ(Boxes(), std::vector<std::string>{});
    EXPECT_EQ(form_.SelectColCombo->Items(), (std::vector<std::string>{"Select All", "KIND"}));
    PickColumn("KIND");
    EXPECT_EQ(form_.SelectValueCombo->Items(), (std::vector<std::string>{"x", "y"}));
}
#endif

TEST_F(Dialog, ImportFetchesTheChosenLayerThenImportsAndCanRepeat) {
    Choose(WriteRoads(Table({{"KIND", 'C', 4}}, {{"x"}, {"y"}})));
    form_.TerrainCombo->SelectByUser(1);
    // A text the import does not write itself, so the empty text seen at each layer fetch shows
    // that the count is cleared before that call.
    form_.ImportCountEdit->SetText("stale");
    std::vector<std::string> countAtLayerFetch;
    host_.OnCall = [&](const THostCall& call) {
        if (call.Entry == "GetLayerInfo")
            countAtLayerFetch.push_back(form_.ImportCountEdit->Text());
    };

    form_.ImportButton->Click();
    form_.ImportButton->Click();
    // The callback refers to locals of this test, so it is taken off before they go out of scope.
    host_.OnCall = nullptr;

    const std::vector<std::string> oneImport{"GetLayerInfo", "AddLine", "AddLine"};
    std::vector<std::string> twice = oneImport;
    twice.insert(twice.end(), oneImport.begin(), oneImport.end());
    EXPECT_EQ(Entries(), twice);
    EXPECT_EQ(host_.Calls()[0].Index, 1);
    EXPECT_EQ(host_.Calls()[1].Layer, 1);
    EXPECT_EQ(countAtLayerFetch, (std::vector<std::string>{"", ""}));
    EXPECT_EQ(form_.ImportCountEdit->Text(), "Completed");
    EXPECT_TRUE(form_.ImportButton->Enabled());
}

// Each point's X is its record number, so an X of 2 shows that the record with the blank cell was
// sent, and the single AddPoint shows that those with 120 and 40 were not.
TEST_F(Dialog, ChoosingTheBlankValueImportsExactlyTheBlankRecords) {
    sample::TShapeFile points{
        sample::TShapeType::Point,
        {sample::TShape{{{{1, 1}}}}, sample::TShape{{{{2, 2}}}}, sample::TShape{{{{3, 3}}}}}};
    const auto table = Table({{"POP", 'N', 6}}, {{"120"}, {""}, {"40"}});
    Choose(Write("towns", sample::ShpBytes(points), &table));
    PickColumn("POP");
    PickValue("");
    form_.ImportButton->Click();
    ASSERT_EQ(Entries(), (std::vector<std::string>{"GetLayerInfo", "AddPoint"}));
    EXPECT_EQ(host_.Calls()[1].X, 2.0f);
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(Dialog, ARunningImportLocksItsInputsAndIgnoresASecondPress) {
    Choose(WriteRoads(Table({{"KIND", 'C', 4}}, {{"x"}, {"y"}})));
    struct TSeen {
        bool Import, Choose, Column, Value, Terrain;
    };
    std::vector<TSeen> seen;
    // Runs from inside the import whenever it handles messages, so the presses below are nested in
    // the first one.
    ui_->OnProcessMessages = [&] {
        seen.push_back({form_.ImportButton->Enabled(), form_.SHPFileButton->Enabled(),
                        form_.SelectColCombo->Enabled(), form_.SelectValueCombo->Enabled(),
                        form_.TerrainCombo->Enabled()});
        form_.ImportButton->Click();  // a second press while the first import runs
        form_.SHPFileButton->Click();
    };
    // An answer lies ready for the open dialog, so a press of the file button that got through
    // would have a file to choose.
    ui_->QueueOpenDialogResult(dir_.Path("roads.shp"));

    form_.ImportButton->Click();
    ui_->OnProcessMessages = nullptr;

    // Without a single look, the loop below would pass having checked nothing.
    ASSERT_FALSE(seen.empty());
    for (const TSeen& s : seen) {
        EXPECT_FALSE(s.Import || s.Choose || s.Column || s.Value);
        // The terrain list stays open to the user, because a pick made during an import applies to
        // the records that follow.
        EXPECT_TRUE(s.Terrain);
    }
    EXPECT_EQ(Entries(), (std::vector<std::string>{"GetLayerInfo", "AddLine", "AddLine"}));
    EXPECT_TRUE(form_.ImportButton->Enabled() && form_.SHPFileButton->Enabled() &&
                form_.SelectColCombo->Enabled() && form_.SelectValueCombo->Enabled());
}

// A file the probe rejected can still be imported; the import refuses it on its own, and a
// good file chosen afterwards imports as usual.
TEST_F(Dialog, ImportOfAFileWithABadFileCodeSendsNothing) {
    // The right code 9994 is 0x0000270A, and its four bytes in reverse order read 0x0A270000.
    auto bad = WithFileCode(sample::ShpBytes(Roads()), 0x0A270000);  // in the wrong byte order
    const auto table = Table({{"KIND", 'C', 4}}, {{"x"}, {"y"}});
    Choose(Write("bad", bad, &table));
    ASSERT_EQ(Boxes(), std::vector<std::string>{kE0115});
    ASSERT_TRUE(form_.ImportButton->Enabled());
    ui_->ClearMessageBoxes();

    form_.ImportButton->Click();
    // The layer is fetched before the main file is read, so this one call reaches the host even
    // though the import is refused.
    EXPECT_EQ(Entries(), std::vector<std::string>{"GetLayerInfo"});
    EXPECT_EQ(Boxes(), std::vector<std::string>{kE0115});
    EXPECT_EQ(form_.ImportCountEdit->Text(), "");
    EXPECT_TRUE(form_.ImportButton->Enabled());

    host_.ClearCalls();
    ui_->ClearMessageBoxes();
    Choose(WriteRoads(table));
    form_.ImportButton->Click();
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ(Entries(), (std::vector<std::string>{"GetLayerInfo", "AddLine", "AddLine"}));
    EXPECT_EQ(form_.ImportCountEdit->Text(), "Completed");
}

}  // namespace
