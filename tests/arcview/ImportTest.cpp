// The record import against the recording host: what reaches the host, in which order, with
// which layer, and how every odd file ends.
#include <gmock/gmock.h>

#include <cmath>
#include <random>
#include <stdexcept>

#include "tests/support/AllocationTracker.h"
#include "ImportFixture.h"
#include "platform/rtl/DateTime.h"

using namespace shptest;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

namespace {

bool AllZero(const void* bytes, std::size_t n) {
    auto p = static_cast<const unsigned char*>(bytes);
    for (std::size_t i = 0; i < n; ++i)
        if (p[i]) return false;
    return true;
}

class ImportRecords : public ImportFixture {};

TEST_F(ImportRecords, PointsReachTheHostInFileOrderWithTheFetchedLayersValues) {
    Write(TShapefileBuilder(TShapeType::Point).Point(1.5, 2).Point(-3, 4e6).Point(0.1, 1e-3));
    WriteTable();
    std::vector<std::string> counts;
    ui_->OnProcessMessages = [&] { counts.push_back(Count()); };
    host_.OnCall = [&](const THostCall& call) {
        if (call.Entry != "AddPoint") return;
        const TPointRecord& r = PointRecord();
        EXPECT_TRUE(r.Reserved1 == 0 && r.Reserved2 == 0 && AllZero(r.Unused28, sizeof r.Unused28));
    };

    EXPECT_EQ(Import(), std::nullopt);
    EXPECT_THAT(Calls(), ElementsAre("Point 0 1.5 2", "Point 0 -3 4e+06", "Point 0 0.1 0.001"));
    for (const THostCall& call : Received()) {
        EXPECT_EQ(call.P1, 0.1f);
        EXPECT_EQ(call.P2, 2.5f);
    }
    EXPECT_THAT(counts, ElementsAre("1", "2", "3"));  // shown before the messages are handled
    EXPECT_EQ(Count(), "Completed");
    EXPECT_THAT(ui_->CursorHistory(), ElementsAre(crHourGlass, crDefault));
    EXPECT_THAT(ui_->MessageBoxes(), IsEmpty());
}

TEST_F(ImportRecords, TheTerrainListIsReadForEveryPointWhileTheParametersStayWithTheFetchedLayer) {
    Write(TShapefileBuilder(TShapeType::Point).Point(1, 1).Point(2, 2).Point(3, 3));
    WriteTable();
    ui_->OnProcessMessages = [&] {
        if (Count() == "2") form_.TerrainCombo->SelectByUser(2);
    };
    EXPECT_EQ(Import(), std::nullopt);
    EXPECT_THAT(Calls(), ElementsAre("Point 0 1 1", "Point 2 2 2", "Point 2 3 3"));
    EXPECT_EQ(Received()[2].P1, 0.1f);
}

// Every part of an import is decoded into one buffer, large enough for the largest, which
// lives as long as the import; the host sees a part's vertices in it during its call only.
TEST_F(ImportRecords, PartsAreHandedOverOneByOneInTheImportsBufferReleasedAtItsEnd) {
    Write(TShapefileBuilder(TShapeType::PolyLine)
              .Record(LineContent({0, 3}, {{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}}))
              .Record(LineContent({0}, {{6, 6}}))
              .Record(LineContent({0}, {{7, 7}, {8, 8}, {9, 9}, {10, 10}, {11, 11}})));
    WriteTable();
    std::vector<std::pair<const void*, alloctest::TBlock>> seen;
    host_.OnCall = [&](const THostCall& call) {
        if (call.Entry != "AddLine") return;
        const TLineRecord& r = LineRecord();
        EXPECT_TRUE(r.Reserved1 == 0 && r.Reserved2 == 0);
        auto block = alloctest::Live(r.Vertices);
        ASSERT_TRUE(block);
        EXPECT_GE(block->Size, sizeof(TVertex2) * std::size_t(r.VertexCount));
        seen.push_back({r.Vertices, *block});
        // A pick made while the host holds a part applies once the dialog has handled its
        // messages again: from the next record on.
        if (seen.size() == 1) form_.TerrainCombo->SelectByUser(1);
    };
    alloctest::StartTracking();
    auto failure = Import();
    alloctest::StopTracking();

    EXPECT_EQ(failure, std::nullopt);
    EXPECT_THAT(Calls(), ElementsAre("Line 0 [1 1|2 2|3 3]", "Line 0 [4 4|5 5]", "Line 1 [6 6]",
                                     "Line 1 [7 7|8 8|9 9|10 10|11 11]"));
    ASSERT_EQ(seen.size(), 4u);
    // One block until a part needs more room than it has.
    for (std::size_t i = 1; i < 3; ++i) EXPECT_EQ(seen[i].second.Serial, seen[0].second.Serial);
    for (const auto& [block, info] : seen) {
        auto now = alloctest::Live(block);
        EXPECT_TRUE(!now || now->Serial != info.Serial);
    }
    EXPECT_EQ(LineRecord().Vertices, nullptr);
    EXPECT_EQ(ui_->ProcessMessagesCount(), 3);  // once per record while the interval passes
}

// Messages are handled, and the count is shown, for the first record and then only when the
// refresh interval has passed since the last time; a new count waits for the longer interval
// since the last one shown. The host gets every shape all the same, and a terrain entry picked
// meanwhile applies from that moment. The clock is read ever more rarely while it stands
// still, so a refresh that is due comes at the next reading.
TEST_F(ImportRecords, TheCountAndTheMessagesWaitForTheirIntervals) {
    TShapefileBuilder shp(TShapeType::Point);
    for (int i = 1; i <= 3000; ++i) shp.Point(i, i);
    Write(shp);
    WriteTable();
    tickStep_ = 0;  // the clock stands still unless a point moves it
    int readings = 0;
    Application().SetTickSource([&] { return ++readings, now_; });
    std::vector<std::string> shown;
    std::vector<std::size_t> handledAfter;  // the points received when messages were handled
    ui_->OnProcessMessages = [&] {
        shown.push_back(Count());
        handledAfter.push_back(Received().size());
        if (shown.size() == 2) form_.TerrainCombo->SelectByUser(1);
    };
    host_.OnCall = [&](const THostCall& call) {
        if (call.Entry != "AddPoint") return;
        if (call.X == 1000) now_ += kRefreshInterval;  // messages, but the count stays
        if (call.X == 2000) now_ += kShowInterval - kRefreshInterval;  // both
        if (call.X == 2500) now_ += kRefreshInterval - 1;              // not quite enough
    };
    EXPECT_EQ(Import(), std::nullopt);
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0], "1");
    EXPECT_EQ(shown[1], "1");
    EXPECT_GT(handledAfter[1], 1000u);
    EXPECT_LE(handledAfter[1], 1000u + 1024);
    const int refreshed = std::stoi(shown[2]);
    EXPECT_GT(refreshed, 2000);
    EXPECT_LE(refreshed, 2000 + 1024);
    EXPECT_EQ(std::size_t(refreshed), handledAfter[2] + 1);  // the record about to be sent
    const std::vector<THostCall> received = Received();
    ASSERT_EQ(received.size(), 3000u);
    for (std::size_t i = 0; i < received.size(); ++i)
        EXPECT_EQ(received[i].Layer, i < handledAfter[1] ? 0 : 1) << i;
    EXPECT_LT(readings, 50);
    EXPECT_EQ(Count(), "Completed");
    EXPECT_EQ(ui_->ProcessMessagesCount(), 3);
}

TEST_F(ImportRecords, PolygonRingsArriveAsStoredClosingPointsIncluded) {
    TPoints rings = {{0, 0}, {0, 4}, {4, 4}, {4, 0}, {0, 0},
                     {1, 1}, {2, 1}, {2, 2}, {1, 2}, {1, 1}};
    Write(TShapefileBuilder(TShapeType::Polygon).Record(PolygonContent({0, 5}, rings)));
    WriteTable();
    host_.OnCall = [&](const THostCall& call) {
        if (call.Entry != "AddPolygon") return;
        EXPECT_TRUE(PolygonRecord().Reserved1 == 0 && PolygonRecord().Reserved2 == 0);
    };
    EXPECT_EQ(Import(), std::nullopt);
    EXPECT_THAT(Calls(),
                ElementsAre("Polygon 0 [0 0|0 4|4 4|4 0|0 0]", "Polygon 0 [1 1|2 1|2 2|1 2|1 1]"));
}

// A table whose rows hold text, number, date and logical cells, blanks among them, and a
// deleted row. Shape n belongs to row n of the file: shape 2's row is deleted and matches no
// value, and shape 6, one more than the rows, has no value at all (the empty text).
// Each case with the main file read front to back and through its index.
class ImportSelection : public ImportFixture, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        ImportFixture::SetUp();
        Write(TShapefileBuilder(TShapeType::Point)
                  .Point(1, 0)
                  .Point(2, 0)
                  .Point(3, 0)
                  .Point(4, 0)
                  .Point(5, 0)
                  .Point(6, 0),
              GetParam());
        WriteTable(TDbfBuilder()
                       .Add({"NAME", 'C', 10})
                       .Add({"POP", 'N', 8})
                       .Add({"BUILT", 'D', 8})
                       .Add({"OK", 'L', 1})
                       .Row({"Main", "12", "19990101", "T"})
                       .Row({"Main", "99", "20201231", "T"}, true)
                       .Row({"main", "", "", "?"})
                       .Row({"", "7", "20001231", "F"})
                       .Row({"Main", "12", "19990101", "T"}));
    }
    std::vector<float> SentX() const {
        std::vector<float> xs;
        for (const THostCall& call : Received()) xs.push_back(call.X);
        return xs;
    }
};

TEST_P(ImportSelection, SendsExactlyTheRecordsWhoseValueTextEqualsTheChosenValue) {
    const std::string date1999 = rtl::DateToStr(rtl::EncodeDate(1999, 1, 1));
    struct Case {
        std::string column;
        std::optional<std::string> value;
        std::vector<float> sent;
    } cases[] = {
        {"NAME", "Main", {1, 5}},        // not 2 (deleted) nor 6 (no row)
        {"NAME", "main", {3}},           // compared case by case
        {"NAME", std::nullopt, {4, 6}},  // no value chosen: the empty text
        {"POP", "12", {1, 5}},
        {"POP", "99", {}},    // only the deleted row holds it
        {"POP", "", {3, 6}},  // a blank number has the empty text
        {"BUILT", date1999, {1, 5}},
        {"BUILT", "", {3, 6}},
        {"OK", "True", {1, 5}},
        {"OK", "False", {4}},
        {"OK", "", {3, 6}},
        {"name", "Main", {1, 5}},  // column names ignore case
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.column + " = " + c.value.value_or("(none)"));
        Select(c.column, c.value);
        EXPECT_EQ(Import(), std::nullopt);
        EXPECT_EQ(SentX(), c.sent);
        EXPECT_EQ(Count(), "Completed");
    }
}

TEST_P(ImportSelection, UnreadableValuesAndUnknownColumnsEndTheImportAfterItsCleanUp) {
    WriteTable(
        TDbfBuilder().Add({"BUILT", 'D', 8}).Row({"19990101"}).Row({"19991301"}));  // month 13
    struct Case {
        std::string column;
        std::vector<float> sent;
        std::string count;
    } cases[] = {{"BUILT", {1}, "2"}, {"MISSING", {}, "1"}};
    // Also with the clock standing still: the record that failed is shown before its message.
    for (std::uint64_t step : {kRefreshInterval, std::uint64_t(0)})
        for (const Case& c : cases) {
            SCOPED_TRACE(c.column + (step ? "" : ", clock standing still"));
            tickStep_ = step;
            Select(c.column, rtl::DateToStr(rtl::EncodeDate(1999, 1, 1)));
            ui_->Reset();
            EXPECT_EQ(Import(), kImportFailed);
            EXPECT_EQ(SentX(), c.sent);
            EXPECT_EQ(Count(), c.count);
            EXPECT_THAT(ui_->CursorHistory(), ElementsAre(crHourGlass, crDefault));
            EXPECT_TRUE(form_.ImportButton->Enabled() && form_.SelectColCombo->Enabled());
        }
}

TEST_P(ImportSelection, ATableWithoutRecordsGivesTheEmptyText) {
    WriteTable(TDbfBuilder().Add({"POP", 'N', 8}));
    Select("POP", "");
    EXPECT_EQ(Import(), std::nullopt);
    EXPECT_EQ(SentX(), (std::vector<float>{1, 2, 3, 4, 5, 6}));
    Select("POP", "0");
    EXPECT_EQ(Import(), std::nullopt);
    EXPECT_THAT(SentX(), IsEmpty());
}

TEST_P(ImportSelection, NullShapesKeepTheTableInStep) {
    Write(TShapefileBuilder(TShapeType::Point).Point(1, 0).Null().Point(3, 0).Null().Point(5, 0),
          GetParam());
    struct Case {
        std::string value;
        std::vector<float> sent;
    } cases[] = {{"Main", {1, 5}}, {"", {}}, {"main", {3}}};  // rows 2 and 4 belong to null shapes
    for (const Case& c : cases) {
        Select("NAME", c.value);
        EXPECT_EQ(Import(), std::nullopt);
        EXPECT_EQ(SentX(), c.sent) << c.value;
    }
}

// More distinct values than the walk remembers: those met after it stops keeping them still
// select as their text says.
TEST_P(ImportSelection, AColumnOfManyDistinctValuesSelectsByEachText) {
    TShapefileBuilder shp(TShapeType::Point);
    TDbfBuilder table;
    table.Add({"ID", 'N', 6});
    for (int i = 0; i < 10000; ++i) {
        shp.Point(i, 0);
        table.Row({std::to_string(i % 5000)});
    }
    Write(shp, GetParam());
    WriteTable(table);
    for (const char* value : {"17", "4500"}) {
        Select("ID", value);
        EXPECT_EQ(Import(), std::nullopt);
        const float first = float(std::stoi(value));
        EXPECT_EQ(SentX(), (std::vector<float>{first, first + 5000})) << value;
    }
}

// Field contents are told apart by every one of their bytes, whatever the field's width.
TEST_P(ImportSelection, ContentsDifferingInAnyOneByteAreToldApart) {
    for (int width : {1, 7, 8, 9, 16, 17, 24, 33}) {
        SCOPED_TRACE(width);
        const std::string base(std::size_t(width), 'x');
        TShapefileBuilder shp(TShapeType::Point);
        TDbfBuilder table;
        table.Add({"CODE", 'C', width});
        for (int k = -1; k <= width; ++k) {
            std::string value = base;
            if (k >= 0 && k < width) value[std::size_t(k)] = 'y';
            shp.Point(k, 0);
            table.Row({value});
        }
        Write(shp, GetParam());
        WriteTable(table);
        Select("CODE", base);
        EXPECT_EQ(Import(), std::nullopt);
        EXPECT_EQ(SentX(), (std::vector<float>{-1, float(width)}));
        Select("CODE", "y" + base.substr(1));
        EXPECT_EQ(Import(), std::nullopt);
        EXPECT_EQ(SentX(), (std::vector<float>{0}));
    }
}

INSTANTIATE_TEST_SUITE_P(Reading, ImportSelection, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "ByIndex" : "FrontToBack"; });

// Odd files: each row is a main file and exactly what reaches the host from it.
struct TFileCase {
    const char* name;
    TShapefileBuilder file;
    std::vector<std::string> calls;
    std::vector<std::string> counts;  // the count text at each record, then "Completed"
};

void PrintTo(const TFileCase& c, std::ostream* out) { *out << c.name; }

class ImportFiles : public ImportFixture, public ::testing::WithParamInterface<TFileCase> {};

TEST_P(ImportFiles, SendExactlyWhatTheirRecordsHold) {
    const TFileCase& c = GetParam();
    Write(c.file);
    WriteTable();
    std::vector<std::string> counts;
    ui_->OnProcessMessages = [&] {
        if (counts.empty() || counts.back() != Count()) counts.push_back(Count());
    };
    EXPECT_EQ(Import(), std::nullopt);
    counts.push_back(Count());
    EXPECT_THAT(Calls(), ElementsAreArray(c.calls));
    EXPECT_THAT(counts, ElementsAreArray(c.counts));
    EXPECT_THAT(ui_->MessageBoxes(), IsEmpty());
}

TBytes Truncated(TBytes content, std::size_t keep) {
    content.resize(keep);
    return content;
}
TBytes Padded(TBytes content, std::size_t extra) {
    content.resize(content.size() + extra, 0xEE);
    return content;
}
const TPoints kFive = {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}};

INSTANTIATE_TEST_SUITE_P(
    Records, ImportFiles,
    ::testing::Values(
        TFileCase{"HeaderOnly", TShapefileBuilder(TShapeType::Point), {}, {"Completed"}},
        TFileCase{"NullShapesBetweenPoints",
                  TShapefileBuilder(TShapeType::Point).Point(1, 1).Null().Null().Point(2, 2),
                  {"Point 0 1 1", "Point 0 2 2"},
                  {"1", "2", "3", "4", "Completed"}},
        TFileCase{"NullShapeBetweenLines",
                  TShapefileBuilder(TShapeType::PolyLine)
                      .Record(LineContent({0}, {{1, 1}, {2, 2}}))
                      .Null()
                      .Record(LineContent({0}, {{3, 3}})),
                  {"Line 0 [1 1|2 2]", "Line 0 [3 3]"},
                  {"1", "2", "3", "Completed"}},
        TFileCase{"ForeignTypesSendNothing",
                  TShapefileBuilder(TShapeType::PolyLine)
                      .Record(PointContent(9, 9))
                      .Record(PolygonContent({0}, {{8, 8}}))
                      .Record(LineContent({0}, {{1, 1}})),
                  {"Line 0 [1 1]"},
                  {"1", "2", "3", "Completed"}},
        TFileCase{"UnknownFileTypeCountsRecordsAndSendsNothing",
                  TShapefileBuilder(kMultiPoint).Record(TBytes(40, 1)).Record(TBytes(6, 2)),
                  {},
                  {"1", "2", "Completed"}},
        TFileCase{
            "PaddedContentIsSkipped",
            TShapefileBuilder(TShapeType::Point).Record(Padded(PointContent(1, 1), 6)).Point(2, 2),
            {"Point 0 1 1", "Point 0 2 2"},
            {"1", "2", "Completed"}},
        TFileCase{"ContentTooShortForAPoint",
                  TShapefileBuilder(TShapeType::Point)
                      .Record(Truncated(PointContent(7, 7), 12))
                      .Point(2, 2),
                  {"Point 0 2 2"},
                  {"1", "2", "Completed"}},
        TFileCase{"NegativeNumParts",
                  TShapefileBuilder(TShapeType::PolyLine)
                      .Record(PartsContent(TShapeType::PolyLine, {0}, kFive, -1))
                      .Record(LineContent({0}, {{1, 1}})),
                  {"Line 0 [1 1]"},
                  {"1", "2", "Completed"}},
        TFileCase{"HugeNumPoints",
                  TShapefileBuilder(TShapeType::PolyLine)
                      .Record(PartsContent(TShapeType::PolyLine, {0}, kFive, {}, 0x7FFFFFFF))
                      .Record(LineContent({0}, {{1, 1}})),
                  {"Line 0 [1 1]"},
                  {"1", "2", "Completed"}},
        TFileCase{"LayoutBeyondTheContentLength",
                  TShapefileBuilder(TShapeType::PolyLine)
                      .Record(PartsContent(TShapeType::PolyLine, {0}, kFive, {},
                                           6))  // one point more than held
                      .Record(LineContent({0}, {{1, 1}})),
                  {"Line 0 [1 1]"},
                  {"1", "2", "Completed"}},
        TFileCase{"RecordCutShortEndsTheImport",
                  TShapefileBuilder(TShapeType::PolyLine)
                      .Record(LineContent({0}, {{1, 1}}))
                      .Record(Truncated(LineContent({0, 2}, kFive), 80),
                              std::uint32_t(LineContent({0, 2}, kFive).size() / 2)),
                  {"Line 0 [1 1]"},
                  {"1", "2", "Completed"}},
        TFileCase{"PointCutShortSendsNothing",  // the bytes there would make a whole point
                  TShapefileBuilder(TShapeType::Point).Point(1, 1).Record(PointContent(2, 2), 100),
                  {"Point 0 1 1"},
                  {"1", "2", "Completed"}},
        // Without an index, a Content Length that leads to no record head costs its record
        // alone: the next is looked for and found.
        TFileCase{"LengthTooShortInTheFirstRecord",
                  TShapefileBuilder(TShapeType::Point)
                      .Record(PointContent(1, 1), 6)
                      .Point(2, 2)
                      .Point(3, 3),
                  {"Point 0 2 2", "Point 0 3 3"},
                  {"1", "2", "3", "Completed"}},
        // The length reaches over the second record to the third's head, whose number tells.
        TFileCase{"LengthPastTheNextRecord",
                  TShapefileBuilder(TShapeType::Point)
                      .Point(1, 1)
                      .Record(PointContent(2, 2), 24)
                      .Point(3, 3)
                      .Point(4, 4),
                  {"Point 0 1 1", "Point 0 2 2", "Point 0 3 3", "Point 0 4 4"},
                  {"1", "2", "3", "4", "Completed"}},
        // The zero box, NumParts 2 and NumPoints 5 of the first record read as a head of
        // record 2 with a null shape, but lead to no record 3: they are passed over.
        TFileCase{"LengthTooShortBeforeBytesThatLookLikeAHead",
                  TShapefileBuilder(TShapeType::PolyLine)
                      .Record(LineContent({0, 2}, kFive), 2)
                      .Record(LineContent({0}, {{2, 2}}))
                      .Record(LineContent({0}, {{4, 4}})),
                  {"Line 0 [2 2]", "Line 0 [4 4]"},
                  {"1", "2", "3", "Completed"}},
        TFileCase{"PartialRecordHeaderIsTheEnd",
                  TShapefileBuilder(TShapeType::Point).Point(1, 1).Gap(TBytes(5, 0)),
                  {"Point 0 1 1"},
                  {"1", "Completed"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Without an index, a file whose records are numbered otherwise than 1, 2, 3 (all 0 here, from
// 0, jumping, or out of order as an edit in place leaves them, with the record of the number
// looked for further on) but whose lengths chain is read by its lengths, in file order; also
// where the first record's length takes in padding after its point.
TEST_F(ImportRecords, RecordsNumberedOtherwiseAreReadByTheirLengths) {
    WriteTable();
    const TBytes plain =
        TShapefileBuilder(TShapeType::Point).Point(1, 1).Point(2, 2).Point(3, 3).Shp();
    const TBytes padded = TShapefileBuilder(TShapeType::Point)
                              .Record(Padded(PointContent(1, 1), 8))
                              .Point(2, 2)
                              .Point(3, 3)
                              .Shp();
    for (const TBytes& good : {plain, padded})
        for (const std::vector<std::int32_t>& numbers : std::vector<std::vector<std::int32_t>>{
                 {0, 0, 0}, {0, 1, 2}, {7, 7, 9}, {1, 3, 2}, {2, 1, 3}, {3, 1, 2}}) {
            WriteFile(base_ + "shp", WithRecordNumbers(good, numbers));
            EXPECT_EQ(Import(), std::nullopt);
            EXPECT_THAT(Calls(), ElementsAre("Point 0 1 1", "Point 0 2 2", "Point 0 3 3"))
                << numbers[0] << numbers[1] << numbers[2] << (good == padded ? " padded" : "");
            EXPECT_EQ(Count(), "Completed");
        }
}

// The last record before bytes that hold no record (a tool that pads the file) arrives, however
// the records are numbered: its head stands where the length before it leads, though its own
// length leads to no head.
TEST_F(ImportRecords, TheLastRecordBeforeTrailingBytesArrivesWhateverTheNumbers) {
    WriteTable();
    const TBytes good =
        TShapefileBuilder(TShapeType::Point).Point(1, 1).Point(2, 2).Point(3, 3).Shp();
    for (const std::vector<std::int32_t>& numbers :
         std::vector<std::vector<std::int32_t>>{{1, 2, 3}, {0, 0, 0}, {1, 3, 2}}) {
        TBytes shp = WithRecordNumbers(good, numbers);
        shp.insert(shp.end(), 16, 0);
        WriteFile(base_ + "shp", shp);
        EXPECT_EQ(Import(), std::nullopt);
        EXPECT_THAT(Calls(), ElementsAre("Point 0 1 1", "Point 0 2 2", "Point 0 3 3"))
            << numbers[0] << numbers[1] << numbers[2];
        EXPECT_EQ(Count(), "Completed");
    }
}

// Where no record further on carries the next number (all are numbered alike here), a length
// that lies is still got over: the next head is looked for whatever its number. Record 2 is
// too short to hold its point.
TEST_F(ImportRecords, ALyingLengthAmongRecordsAllNumberedAlikeCostsItsRecordAlone) {
    WriteTable();
    TBytes shp = TShapefileBuilder(TShapeType::Point)
                     .Point(1, 1)
                     .Record(PointContent(2, 2), 6)
                     .Point(3, 3)
                     .Point(4, 4)
                     .Shp();
    for (std::size_t at = 100; at < shp.size(); at += 28) sample::PatchI32BE(shp, at, 5);
    WriteFile(base_ + "shp", shp);
    EXPECT_EQ(Import(), std::nullopt);
    EXPECT_THAT(Calls(), ElementsAre("Point 0 1 1", "Point 0 3 3", "Point 0 4 4"));
    EXPECT_EQ(Count(), "Completed");
}

// Records larger than the read window, numbered alike: each length is followed to the head
// after the next one, far beyond what the window holds.
TEST_F(ImportRecords, RecordsLargerThanTheReadWindowChainWhateverTheirNumbers) {
    WriteTable();
    TPoints points;
    for (int i = 0; i < 70000; ++i) points.push_back({i % 100, 0});  // 1.1 MB a record
    TShapefileBuilder shp(TShapeType::PolyLine);
    for (int k = 0; k < 3; ++k) shp.Record(LineContent({0, 69999}, points));
    WriteFile(base_ + "shp", WithRecordNumbers(shp.Shp(), {0, 0, 0}));
    EXPECT_EQ(Import(), std::nullopt);
    ASSERT_EQ(Received().size(), 6u);
    for (const THostCall& call : Received())
        EXPECT_EQ(call.Vertices.size(), call.Vertices.size() == 1 ? 1u : 69999u);
    EXPECT_EQ(Count(), "Completed");
}

// A long search for the next record after a lying length lets the dialog breathe as the
// records do: the count is shown, a terrain pick applies from the next record, and Exit takes
// effect once the import has returned, every record read.
TEST_F(ImportRecords, TheDialogBreathesDuringTheSearchAndExitWaitsForTheImport) {
    WriteTable();
    const TBytes first = LineContent({0}, {{1, 1}, {2, 2}});
    Write(TShapefileBuilder(TShapeType::PolyLine)
              .Record(first, std::uint32_t(first.size() / 2 - 2))
              .Gap(TBytes(400000, 0))
              .Record(LineContent({0}, {{3, 3}, {4, 4}}))
              .Record(LineContent({0}, {{5, 5}, {6, 6}})));
    int duringSearch = 0;
    ui_->OnProcessMessages = [&] {
        if (Count() != "1") return;
        if (++duringSearch == 2) {
            form_.TerrainCombo->SelectByUser(2);
            form_.CancelBtn->Click();
        }
    };
    EXPECT_EQ(Import(), std::nullopt);
    EXPECT_GT(duringSearch, 2);
    EXPECT_THAT(Calls(), ElementsAre("Line 2 [3 3|4 4]", "Line 2 [5 5|6 6]"));
    EXPECT_EQ(Count(), "Completed");
    EXPECT_EQ(form_.ModalResult(), mrOk);
}

// Part start arrays as files hold them, over the five points (0,0) .. (4,4).
struct TPartsCase {
    const char* name;
    std::vector<std::int32_t> starts;
    std::vector<std::string> calls;
};

void PrintTo(const TPartsCase& c, std::ostream* out) { *out << c.name; }

class ImportPartStarts : public ImportFixture, public ::testing::WithParamInterface<TPartsCase> {};

TEST_P(ImportPartStarts, UseOnlyStartsThatIncreaseWithinThePoints) {
    Write(TShapefileBuilder(TShapeType::PolyLine)
              .Record(LineContent(GetParam().starts, kFive))
              .Record(LineContent({0}, {{9, 9}})));
    WriteTable();
    EXPECT_EQ(Import(), std::nullopt);
    std::vector<std::string> expected = GetParam().calls;
    expected.push_back("Line 0 [9 9]");  // the next record is found where this one ends
    EXPECT_THAT(Calls(), ElementsAreArray(expected));
}

INSTANTIATE_TEST_SUITE_P(
    Starts, ImportPartStarts,
    ::testing::Values(
        TPartsCase{"Regular", {0, 3}, {"Line 0 [0 0|1 1|2 2]", "Line 0 [3 3|4 4]"}},
        TPartsCase{"OnePointPart", {0, 4}, {"Line 0 [0 0|1 1|2 2|3 3]", "Line 0 [4 4]"}},
        TPartsCase{"NotFromZero", {1, 3}, {"Line 0 [1 1|2 2]", "Line 0 [3 3|4 4]"}},
        TPartsCase{"Repeated", {0, 0, 3}, {"Line 0 [0 0|1 1|2 2]", "Line 0 [3 3|4 4]"}},
        TPartsCase{"Decreasing", {0, 3, 2}, {"Line 0 [0 0|1 1|2 2]", "Line 0 [3 3|4 4]"}},
        TPartsCase{"BeyondThePoints", {0, 7}, {"Line 0 [0 0|1 1|2 2|3 3|4 4]"}},
        TPartsCase{"Negative", {-1, 2}, {"Line 0 [2 2|3 3|4 4]"}},
        TPartsCase{"OnlyLateStart", {3, 1}, {"Line 0 [3 3|4 4]"}}, TPartsCase{"NoParts", {}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// Whatever the records hold, reading stays inside each record and the file: the import
// always completes, and every part that reaches the host has vertices.
TEST_F(ImportRecords, CorruptRecordsNeverEscapeTheImport) {
    TShapefileBuilder good =
        TShapefileBuilder(TShapeType::Polygon)
            .Record(
                PolygonContent({0, 4}, {{0, 0}, {0, 1}, {1, 1}, {0, 0}, {5, 5}, {6, 5}, {5, 5}}))
            .Null()
            .Record(PolygonContent({0}, {{2, 2}, {3, 3}, {2, 2}}));
    const TBytes original = good.Shp();
    WriteTable();
    std::mt19937 random(20261222);
    for (int round = 0; round < 200; ++round) {
        TBytes bytes = original;
        int flips = 1 + int(random() % 8);
        for (int i = 0; i < flips; ++i)
            bytes[100 + random() % (bytes.size() - 100)] = std::uint8_t(random());
        if (round % 4 == 0) bytes.resize(100 + random() % (bytes.size() - 100));
        WriteFile(base_ + "shp", bytes);
        ASSERT_EQ(Import(), std::nullopt) << round;
        EXPECT_EQ(Count(), "Completed") << round;
        for (const THostCall& call : Received()) EXPECT_FALSE(call.Vertices.empty()) << round;
    }
}

TEST_F(ImportRecords, CoordinatesBeyondFloatRangeSkipAPointAndZeroAVertex) {
    Write(
        TShapefileBuilder(TShapeType::Point).Point(1e39, 0).Point(1, -1e39).Point(3.4028235e38, 3));
    WriteTable();
    EXPECT_EQ(Import(), std::nullopt);
    EXPECT_THAT(Calls(), ElementsAre("Point 0 3.40282e+38 3"));

    Write(TShapefileBuilder(TShapeType::PolyLine)
              .Record(LineContent({0}, {{1e39, 1}, {2, -1e300}, {NAN, 3}})));
    EXPECT_EQ(Import(), std::nullopt);
    EXPECT_THAT(Calls(), ElementsAre("Line 0 [0 1|2 0|0 3]"));
}

TEST_F(ImportRecords, LayerValuesBeyondFloatRangeSkipEveryPoint) {
    THostDescription d = TestHost();
    d.Layers[1].PointParam2 = 1e39;
    TRecordingHost host(d);
    InitHostServices(host.Services());
    Write(TShapefileBuilder(TShapeType::Point).Point(1, 1));
    WriteTable();
    form_.TerrainCombo->SetItemIndex(1);
    EXPECT_EQ(Import(), std::nullopt);
    EXPECT_THAT(host.Calls(), ::testing::SizeIs(1));  // only the layer fetch
    EXPECT_EQ(Count(), "Completed");
}

TEST_F(ImportRecords, AHostThatRefusesAShapeGetsTheNextOne) {
    Write(TShapefileBuilder(TShapeType::Point).Point(1, 1).Point(2, 2));
    WriteTable();
    int refused = 0;
    host_.OnCall = [&](const THostCall& call) {
        if (call.Entry != "GetLayerInfo" && refused++ == 0)
            throw std::runtime_error("host is busy");
    };
    EXPECT_EQ(Import(), std::nullopt);
    EXPECT_THAT(Calls(), ElementsAre("Point 0 1 1", "Point 0 2 2"));

    Write(TShapefileBuilder(TShapeType::PolyLine).Record(LineContent({0, 1}, {{1, 1}, {2, 2}})));
    refused = 0;
    EXPECT_EQ(Import(), std::nullopt);
    EXPECT_THAT(Calls(), ElementsAre("Line 0 [1 1]", "Line 0 [2 2]"));
    EXPECT_EQ(Count(), "Completed");
}

TEST_F(ImportRecords, ControlsThatCouldDisturbTheImportAreDisabledWhileItRuns) {
    Write(TShapefileBuilder(TShapeType::Point).Point(1, 1));
    WriteTable();
    auto states = [&] {
        return std::vector<bool>{form_.ImportButton->Enabled(), form_.SHPFileButton->Enabled(),
                                 form_.SelectColCombo->Enabled(), form_.SelectValueCombo->Enabled(),
                                 form_.TerrainCombo->Enabled()};
    };
    std::vector<bool> during;
    ui_->OnProcessMessages = [&] {
        during = states();
        form_.SelectColCombo->SelectByUser(1);  // ignored while disabled
    };
    form_.SelectColCombo->SetItems({"Select All", "NAME"});
    form_.SelectColCombo->SetItemIndex(0);
    EXPECT_EQ(Import(), std::nullopt);
    EXPECT_THAT(during, ElementsAre(false, false, false, false, true));
    EXPECT_EQ(form_.SelectColCombo->ItemIndex(), 0);
    EXPECT_THAT(Calls(), ElementsAre("Point 0 1 1"));
    EXPECT_THAT(states(), ElementsAre(true, true, true, true, true));
}

// How an import ends when its files are missing or wrong: the message, the count, and the
// clean-up (cursor and controls) on every path.
TEST_F(ImportRecords, FailuresReportTheirMessageAndCleanUp) {
    struct Case {
        const char* name;
        std::function<void()> make;
        std::optional<std::string> failure;
        std::vector<std::string> boxes;
    } cases[] = {
        {"NoMainFile", [] {}, kImportFailed, {}},
        {"ShortHeader",
         [&] {
             TBytes b = TShapefileBuilder(TShapeType::Point).Shp();
             b.resize(99);
             WriteFile(base_ + "shp", b);
             WriteTable();
         },
         kImportFailed,
         {}},
        {"NoTable",
         [&] { Write(TShapefileBuilder(TShapeType::Point).Point(1, 1)); },
         std::nullopt,
         {"E0117 Error opening ArcView dbf file"}},
        // Not a shapefile: refused before the table is looked for (there is none).
        {"BadFileCode",
         [&] { Write(TShapefileBuilder(TShapeType::Point).FileCode(0x0A270000).Point(1, 1)); },
         std::nullopt,
         {"E0115 File is not an ArcView SHP file - Invalid magic number"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TTempFolder dir;
        base_ = dir.Path("shapes.");
        c.make();
        ui_->Reset();
        EXPECT_EQ(Import(), c.failure);
        EXPECT_THAT(Calls(), IsEmpty());
        EXPECT_EQ(Count(), "");
        EXPECT_THAT(ui_->MessageBoxes(), ElementsAreArray(c.boxes));
        EXPECT_THAT(ui_->CursorHistory(), ElementsAre(crHourGlass, crDefault));
        EXPECT_TRUE(form_.ImportButton->Enabled() && form_.SHPFileButton->Enabled() &&
                    form_.SelectColCombo->Enabled() && form_.SelectValueCombo->Enabled());
    }
}

#ifndef _WIN32
// Where names are case-sensitive, a folder may also hold a data set whose name differs from the
// chosen one only in letter case: the companion files keep the chosen name and let only the
// extension's case vary. The other data set's names sort first, so a lookup that ignores the
// case of the whole name would take its files.
TEST_F(ImportRecords, CompanionFilesKeepTheChosenNameWhateverTheCaseOfTheirExtension) {
    TShapefileBuilder own = TShapefileBuilder(TShapeType::Point).Point(1, 0).Point(2, 0);
    TShapefileBuilder other = TShapefileBuilder(TShapeType::Point).Point(8, 0).Point(9, 0);
    auto e = own.Entries();
    Write(own);
    WriteFile(base_ + "shx", own.Shx({e[1], e[0]}));  // its own index, in reverse order
    WriteTable(TDbfBuilder().Add({"NAME", 'C', 4}).Row({"own"}).Row({"x"}));
    const std::string otherBase = dir_.Path("Shapes.");
    WriteFile(otherBase + "SHP", other.Shp());
    WriteFile(otherBase + "SHX", other.Shx());
    TDbfBuilder().Add({"NAME", 'C', 4}).Row({"x"}).Row({"own"}).Write(otherBase + "DBF");

    Select("NAME", "own");
    EXPECT_EQ(Import(), std::nullopt);
    // The own index's first entry is the second point; the own table's first row selects it.
    EXPECT_THAT(Calls(), ElementsAre("Point 0 2 0"));
    EXPECT_EQ(Count(), "Completed");
}
#endif

TEST_F(ImportRecords, AGoodFileImportsAfterOneWithABadFileCode) {
    Write(TShapefileBuilder(TShapeType::Point).FileCode(9994 << 8).Point(1, 1));
    WriteTable();
    EXPECT_EQ(Import(), std::nullopt);
    EXPECT_THAT(Calls(), IsEmpty());
    Write(TShapefileBuilder(TShapeType::Point).Point(1, 1));
    EXPECT_EQ(Import(), std::nullopt);
    EXPECT_THAT(Calls(), ElementsAre("Point 0 1 1"));
    EXPECT_EQ(Count(), "Completed");
}

}  // namespace
