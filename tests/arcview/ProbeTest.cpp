// The header probe as the "..." button runs it: its messages in order, what it leaves in the
// dialog, and the Import button enabled whenever it returns.
#include <limits>

#include "tests/support/DialogFixture.h"

namespace {

using namespace testsupport;

// Feeds the dialog sample shapefiles, most of them a good file with bytes of its header patched in
// memory, and reads back the message boxes and the dialog's fields. The parameterized suite fixes
// which header faults stop the probe and which merely add a message; the single tests cover files
// that cannot be read, odd bounds, repeated probes and a cancelled choice. Within one test the
// dialog keeps its state from one Choose to the next, and the tests of a second or cancelled
// choice depend on that.
const std::string kE0115 = "E0115 File is not an ArcView SHP file - Invalid magic number";
const std::string kE0116 = "E0116 ArcView SHP file does not contain points or polygons";
const std::string kE0117 = "E0117 Error opening ArcView dbf file";
const std::string kVersion = "ArcView SHP file not version 1000";
// The column list when the probe stops at the header. It goes with an item index of -1, nothing
// chosen, whereas a table that was read gives index 0.
const std::vector<std::string> kFreshColumns{"Select All"};

// An empty optional keeps the good file's value, so a case names just the fields it spoils. The
// braces give each member a default, which lets the designated initializers below leave members
// out.
struct THeaderFields {
    std::optional<std::int32_t> FileCode{}, Version{};
    std::optional<TShapeType> ShapeType{};
};

struct TProbeCase {
    const char* Name;
    THeaderFields Header;  // fields of a good file overwritten
    // When false no table is written beside the .shp, which is what leads to E0117.
    bool WithTable;
    std::vector<std::string> Messages;
    std::string ShapeType;  // "" when the dialog stays as it was
    std::vector<std::string> Columns;
    int ColumnIndex;
};

// Found by GoogleTest through argument-dependent lookup, so a failing case prints its name instead
// of a dump of the struct's bytes.
void PrintTo(const TProbeCase& c, std::ostream* out) { *out << c.Name; }

class ProbeMessages : public DialogFixture, public ::testing::WithParamInterface<TProbeCase> {};
// The probe's other cases, one by one.
class Probe : public DialogFixture {};

TEST_P(ProbeMessages, ShowsItsMessagesInOrderAndLeavesTheDialogAsTheyAllow) {
    const TProbeCase& c = GetParam();
    // The patches are applied one after another to the same bytes, so a case can combine faults:
    // version 999 with MultiPoint must give the version message first and E0116 second.
    auto shp = sample::ShpBytes(Roads());
    if (c.Header.FileCode) shp = WithFileCode(shp, *c.Header.FileCode);
    if (c.Header.Version) shp = WithVersion(shp, *c.Header.Version);
    if (c.Header.ShapeType) shp = WithShapeType(shp, *c.Header.ShapeType);
    const auto table = Table({{"NAME", 'C', 8}, {"LANES", 'N', 2}}, {{"a", "1"}, {"b", "2"}});
    // The value list belongs to the column choice: no probe touches it.
    form_.SelectValueCombo->SetItems({"kept"});

    Choose(Write("probe", shp, c.WithTable ? &table : nullptr));

    EXPECT_EQ(Boxes(), c.Messages);
    EXPECT_EQ(form_.ShapeTypeEdit->Text(), c.ShapeType);
    // Shape type and bounds go together: a refused file shows neither, and its four bounds stay at
    // zero. A missing table is found later, so NoTable still shows "Arc" and the real bounds.
    if (c.ShapeType.empty())
        EXPECT_EQ(Bounds(), std::vector<std::string>(4, "0.00000"));
    else
        EXPECT_EQ(Bounds(),
                  (std::vector<std::string>{"-12.50000", "2.00000", "40.00000", "80.25000"}));
    EXPECT_EQ(form_.SelectColCombo->Items(), c.Columns);
    EXPECT_EQ(form_.SelectColCombo->ItemIndex(), c.ColumnIndex);
    EXPECT_EQ(form_.SelectValueCombo->Items(), std::vector<std::string>{"kept"});
    // This holds even for a file refused with E0115 or E0116. It is a probe that fails outright,
    // as with a file cut short, that leaves the button disabled.
    EXPECT_TRUE(form_.ImportButton->Enabled());
}

const std::vector<std::string> kColumns{"Select All", "NAME", "LANES"};

// The file code 9994 is 0x0000270A; with its four bytes reversed it reads 0x0A270000, the value of
// the byte order case. The last argument turns each case's Name into the test's name, so the names
// must be unique and hold no spaces or punctuation.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProbeMessages,
    ::testing::Values(
        TProbeCase{"GoodFile", {}, true, {}, "Arc", kColumns, 0},
        TProbeCase{"FileCodeInWrongByteOrder",
                   {.FileCode = 0x0A270000},
                   true,
                   {kE0115},
                   "",
                   kFreshColumns,
                   -1},
        TProbeCase{"OldVersionStillProbed", {.Version = 999}, true, {kVersion}, "Arc", kColumns, 0},
        TProbeCase{"OldVersionAndMultiPoint",
                   {.Version = 999, .ShapeType = kMultiPoint},
                   true,
                   {kVersion, kE0116},
                   "",
                   kFreshColumns,
                   -1},
        TProbeCase{"MultiPoint", {.ShapeType = kMultiPoint}, true, {kE0116}, "", kFreshColumns, -1},
        TProbeCase{"PointZ", {.ShapeType = kPointZ}, true, {kE0116}, "", kFreshColumns, -1},
        TProbeCase{"PolyLineZ", {.ShapeType = kPolyLineZ}, true, {kE0116}, "", kFreshColumns, -1},
        TProbeCase{"PolygonZ", {.ShapeType = kPolygonZ}, true, {kE0116}, "", kFreshColumns, -1},
        TProbeCase{"PointType", {.ShapeType = TShapeType::Point}, true, {}, "Point", kColumns, 0},
        TProbeCase{
            "PolygonType", {.ShapeType = TShapeType::Polygon}, true, {}, "Polygon", kColumns, 0},
        TProbeCase{"NoTable", {}, false, {kE0117}, "Arc", {}, -1}),
    [](const auto& info) { return std::string(info.param.Name); });

// A table with no columns still counts as read: "Select All" is chosen at index 0 and no message
// appears, unlike the index of -1 after a refused header.
TEST_F(Probe, ProbeOfATableWithoutColumnsListsOnlySelectAll) {
    Choose(WriteRoads(Table({}, {})));
    EXPECT_EQ(Boxes(), std::vector<std::string>{});
    EXPECT_EQ(form_.SelectColCombo->Items(), kFreshColumns);
    EXPECT_EQ(form_.SelectColCombo->ItemIndex(), 0);
}

TEST_F(Probe, ProbeOfAShortFileFailsWithoutACodeAndLeavesImportDisabled) {
    auto shp = sample::ShpBytes(Roads());
    // A shapefile header takes 100 bytes, so 99 is the longest file that still cannot hold one.
    shp.resize(99);
    Choose(Write("short", shp, nullptr));
    EXPECT_EQ(Boxes(), std::vector<std::string>{kProbeFailed});
    EXPECT_FALSE(form_.ImportButton->Enabled());
    // The chosen path is in its field although the probe failed, so the path is set before the
    // file is read.
    EXPECT_EQ(form_.SHPSourceEdit->Text(), dir_.Path("short.shp"));
}

TEST_F(Probe, ProbeOfAMissingFileFailsAsAnAssertion) {
    Choose(dir_.Path("absent.shp"));
    EXPECT_EQ(Boxes(), std::vector<std::string>{kProbeFailed});
}

// The limit applies to each bound alone: -1e12 and 1e12 become the ends of the range, while the Y
// bounds 5 and 6 show unchanged.
TEST_F(Probe, BoundsBeyondTheFieldsRangeShowAtItsEnds) {
    sample::TShapeFile wide{sample::TShapeType::Point,
                            {sample::TShape{{{{-1e12, 5}}}}, sample::TShape{{{{1e12, 6}}}}}};
    Choose(Write("wide", sample::ShpBytes(wide), nullptr));
    EXPECT_EQ(Bounds(), (std::vector<std::string>{"-99999999.99999", "5.00000", "99999999.99999",
                                                  "6.00000"}));
}

// A broken box is told from a huge one: a bound that is no number or infinite leaves its field
// empty, the others show as usual, and the file imports all the same.
TEST_F(Probe, BoundsThatAreNoNumberLeaveTheirFieldsEmptyAndTheImportAsItWas) {
    const auto table = Table({{"NAME", 'C', 8}}, {{"a"}, {"b"}});
    const std::string good = WriteRoads(table);
    Choose(good);
    form_.ImportButton->Click();
    // A copy, because ClearCalls empties the host's list before the second import is recorded.
    const std::vector<THostCall> wanted = host_.Calls();
    host_.ClearCalls();

    auto shp = sample::ShpBytes(Roads());
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // The box is four doubles of 8 bytes in the order MinX, MinY, MaxX, MaxY. Offsets 0, 16 and 24
    // are overwritten; MinY at offset 8 stays, so "2.00000" is the one bound still shown.
    sample::PatchF64LE(shp, layout::kMinXAt, nan);        // MinX
    sample::PatchF64LE(shp, layout::kMinXAt + 16, inf);   // MaxX
    sample::PatchF64LE(shp, layout::kMinXAt + 24, -inf);  // MaxY
    Choose(Write("broken", shp, &table));
    EXPECT_EQ(Boxes(), std::vector<std::string>{});
    EXPECT_EQ(form_.ShapeTypeEdit->Text(), "Arc");
    EXPECT_EQ(Bounds(), (std::vector<std::string>{"", "2.00000", "", ""}));
    EXPECT_EQ(form_.SelectColCombo->Items(), (std::vector<std::string>{"Select All", "NAME"}));

    form_.ImportButton->Click();
    // Stops the test on a different count, since the loop below indexes both lists by the same i.
    ASSERT_EQ(host_.Calls().size(), wanted.size());
    for (std::size_t i = 0; i < wanted.size(); ++i) {
        EXPECT_EQ(host_.Calls()[i].Entry, wanted[i].Entry) << i;
        EXPECT_EQ(host_.Calls()[i].Vertices.size(), wanted[i].Vertices.size()) << i;
    }
    EXPECT_EQ(form_.ImportCountEdit->Text(), "Completed");
}

// The value list still holds x and y from KIND although the new table has no such column; a probe
// renews the columns alone.
TEST_F(Probe, SecondProbeResetsTheColumnChoiceButNotTheValues) {
    const std::string first = WriteRoads(Table({{"KIND", 'C', 8}}, {{"x"}, {"y"}}));
    Choose(first);
    PickColumn("KIND");
    ASSERT_EQ(form_.SelectValueCombo->Items(), (std::vector<std::string>{"x", "y"}));

    const auto depths = Table({{"DEPTH", 'N', 4}}, {{"1"}, {"2"}});
    Choose(Write("lakes", sample::ShpBytes(Roads()), &depths));
    EXPECT_EQ(form_.SelectColCombo->Items(), (std::vector<std::string>{"Select All", "DEPTH"}));
    EXPECT_EQ(form_.SelectColCombo->ItemIndex(), 0);
    EXPECT_EQ(form_.SelectValueCombo->Items(), (std::vector<std::string>{"x", "y"}));
}

TEST_F(Probe, CancellingTheOpenDialogChangesNothing) {
    Choose(WriteRoads(Table({{"KIND", 'C', 8}}, {{"x"}})));
    PickColumn("KIND");
    const std::string path = form_.SHPSourceEdit->Text();
    const auto columns = form_.SelectColCombo->Items();
    // Empties the list of boxes so that the last check speaks of the cancelled choice alone.
    ui_->ClearMessageBoxes();

    Choose(std::nullopt);

    EXPECT_EQ(form_.SHPSourceEdit->Text(), path);
    EXPECT_EQ(form_.ShapeTypeEdit->Text(), "Arc");
    EXPECT_EQ(form_.SelectColCombo->Items(), columns);
    // Index 1 is KIND, behind "Select All" at 0, so the user's column choice survives the cancel.
    EXPECT_EQ(form_.SelectColCombo->ItemIndex(), 1);
    EXPECT_EQ(form_.SelectValueCombo->Items(), std::vector<std::string>{"x"});
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(Probe, CancellingBeforeAnyChoiceLeavesImportDisabled) {
    Choose(std::nullopt);
    EXPECT_FALSE(form_.ImportButton->Enabled());
    EXPECT_EQ(form_.SHPSourceEdit->Text(), "");
}

}  // namespace
