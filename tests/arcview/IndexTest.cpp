// Records found through the .shx: files edited in place, indexes in another order, and
// indexes that cannot serve.
#include <gmock/gmock.h>

#include "ImportFixture.h"

using namespace shptest;
using ::testing::ElementsAre;

namespace {

class ImportIndex : public ImportFixture {
protected:
    // Three points with a gap of unused bytes after the first, as an edit in place leaves it.
    // Read front to back, the gap's first bytes look like a record longer than the file, so
    // the record after the gap is looked for.
    TShapefileBuilder EditedInPlace() const {
        return TShapefileBuilder(TShapeType::Point)
            .Point(1, 1)
            .Gap(TBytes(28, 0xFF))
            .Point(2, 2)
            .Point(3, 3);
    }
};

TEST_F(ImportIndex, AFileWithAGapImportsWholeWithItsIndexAndWithout) {
    TShapefileBuilder file = EditedInPlace();
    Write(file, true);
    WriteTable();
    EXPECT_EQ(Import(), std::nullopt);
    EXPECT_THAT(Calls(), ElementsAre("Point 0 1 1", "Point 0 2 2", "Point 0 3 3"));
    EXPECT_EQ(Count(), "Completed");

    std::remove((base_ + "shx").c_str());
    EXPECT_EQ(Import(), std::nullopt);
    EXPECT_THAT(Calls(), ElementsAre("Point 0 1 1", "Point 0 2 2", "Point 0 3 3"));
    EXPECT_EQ(Count(), "Completed");
}

TEST_F(ImportIndex, RecordsComeInIndexOrderEachComparedWithTheRowOfItsNumber) {
    TShapefileBuilder file =
        TShapefileBuilder(TShapeType::Point).Point(1, 0).Point(2, 0).Point(3, 0);
    auto e = file.Entries();
    Write(file);
    WriteFile(base_ + "shx", file.Shx({e[2], e[0], e[1]}));
    WriteTable(TDbfBuilder().Add({"NAME", 'C', 4}).Row({"a"}).Row({"b"}).Row({"a"}));
    EXPECT_EQ(Import(), std::nullopt);
    EXPECT_THAT(Calls(), ElementsAre("Point 0 3 0", "Point 0 1 0", "Point 0 2 0"));
    Select("NAME", "a");
    EXPECT_EQ(Import(), std::nullopt);
    EXPECT_THAT(Calls(), ElementsAre("Point 0 3 0", "Point 0 2 0"));
}

TEST_F(ImportIndex, AnIndexThatCannotServeFallsBackToTheFileOrder) {
    TShapefileBuilder file = TShapefileBuilder(TShapeType::Point).Point(1, 0).Point(2, 0);
    auto e = file.Entries();
    TBytes reversed = file.Shx({e[1], e[0]});
    TBytes badCode = reversed;
    badCode[3] = 0x0B;
    TBytes partialEntry = reversed;
    partialEntry.resize(partialEntry.size() + 4);
    TBytes shortHeader(reversed.begin(), reversed.begin() + 60);
    Write(file);
    WriteTable();
    for (const TBytes& index : {badCode, partialEntry, shortHeader}) {
        WriteFile(base_ + "shx", index);
        EXPECT_EQ(Import(), std::nullopt);
        EXPECT_THAT(Calls(), ElementsAre("Point 0 1 0", "Point 0 2 0"));
    }
}

TEST_F(ImportIndex, AnEntryThatDisagreesWithTheFileSendsNothingForItsRecord) {
    TShapefileBuilder file =
        TShapefileBuilder(TShapeType::Point).Point(1, 0).Point(2, 0).Point(3, 0);
    auto e = file.Entries();
    const std::uint32_t fileWords = std::uint32_t(file.Shp().size() / 2);
    Write(file);
    WriteTable(
        TDbfBuilder().Add({"NAME", 'C', 4}).Row({"a"}).Row({"b"}).Row({"c"}).Row({"d"}).Row({"e"}));
    WriteFile(base_ + "shx", file.Shx({e[0],
                                       {e[1].first, e[1].second + 2},  // other length
                                       {fileWords, e[2].second},       // past the end
                                       {10, e[2].second},              // inside the header
                                       e[2]}));
    std::vector<std::string> counts;
    ui_->OnProcessMessages = [&] { counts.push_back(Count()); };
    EXPECT_EQ(Import(), std::nullopt);
    EXPECT_THAT(Calls(), ElementsAre("Point 0 1 0", "Point 0 3 0"));
    EXPECT_THAT(counts, ElementsAre("1", "2", "3", "4", "5"));
    Select("NAME", "e");  // the fifth entry is compared with the fifth row
    EXPECT_EQ(Import(), std::nullopt);
    EXPECT_THAT(Calls(), ElementsAre("Point 0 3 0"));
}

// Points whose index entries lie back to back with one length are read many at a time, yet
// each record is still checked alone: its header against its entry, its own type, its
// coordinates, its row; in the index's first run of records and in the next.
TEST_F(ImportIndex, PointsBackToBackAreCheckedRecordByRecord) {
    constexpr int kRecords = 2100;
    enum TFault { kNone, kOtherLength, kNullType, kLineType, kBeyondFloat };
    auto faultOf = [](int r) {
        if (r % 89 == 7) return kOtherLength;
        if (r % 97 == 5) return kNullType;
        if (r == 147 || r == 2050) return kLineType;
        if (r % 101 == 3) return kBeyondFloat;
        return kNone;
    };
    TShapefileBuilder file(TShapeType::Point);
    TDbfBuilder table;
    table.Add({"NAME", 'C', 4});
    for (int r = 0; r < kRecords; ++r) {
        const TFault fault = faultOf(r);
        TBytes content = PointContent(fault == kBeyondFloat ? 1e300 : r, -r,
                                      fault == kNullType   ? TShapeType::Null
                                      : fault == kLineType ? TShapeType::PolyLine
                                                           : TShapeType::Point);
        // The header claims another length; the index keeps the true one.
        file.Record(content,
                    fault == kOtherLength ? std::optional<std::uint32_t>(12) : std::nullopt);
        table.Row({r % 3 ? "b" : "a"});
    }
    auto entries = file.Entries();
    for (auto& entry : entries) entry.second = 10;
    Write(file);
    WriteFile(base_ + "shx", file.Shx(entries));
    WriteTable(table);

    for (const bool selected : {false, true}) {
        std::vector<std::string> expected;
        for (int r = 0; r < kRecords; ++r)
            if (faultOf(r) == kNone && (!selected || r % 3 == 0))
                expected.push_back("Point 0 " + std::to_string(r) + " " + std::to_string(-r));
        if (selected) Select("NAME", "a");
        EXPECT_EQ(Import(), std::nullopt);
        EXPECT_EQ(Calls(), expected) << (selected ? "the rows holding a" : "every record");
        EXPECT_EQ(Count(), "Completed");
    }
}

}  // namespace
