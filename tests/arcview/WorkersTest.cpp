// The import through the index, read by the importing thread alone and with workers that
// decode ahead: the host gets the same calls in the same order either way, and as the file
// read front to back gives them; whatever ends the import, no worker outlives it.
#include <gmock/gmock.h>

#include <cstdio>
#include <random>
#include <stdexcept>

#include "ImportFixture.h"
#include "platform/rtl/Processors.h"
#include "shapefile/ImportWorkers.h"

using namespace shptest;

namespace {

// Workers, and the bytes of a run (0: the import's own choice). Runs of 256 KiB leave the
// largest records to the importing thread.
struct TWorkers {
    int Count;
    std::int64_t RunBytes;
};

class ImportThroughIndex : public ImportFixture, public ::testing::WithParamInterface<TWorkers> {
protected:
    void SetUp() override {
        ImportFixture::SetUp();
        shp::TWorkerTuning tuning;
        tuning.Workers = GetParam().Count;
        if (GetParam().RunBytes) tuning.RunBytes = GetParam().RunBytes;
        form_.SetWorkerTuning(tuning);
        // Polylines of a few vertices up to more than a read window holds, in runs of every
        // length: records near each other are read together, those far apart alone.
        std::mt19937 random(7);
        const int sizes[] = {1, 2, 3, 50, 600, 3000};
        table_.Add({"CLASS", 'C', 4}).Add({"BUILT", 'D', 8});
        for (int r = 0; r < 120; ++r) {
            const int vertices = r == 59 || r == 60 ? 70000 : sizes[random() % 6];
            TPoints points;
            for (int v = 0; v < vertices; ++v) points.push_back({r + v * 1e-3, -r - v * 1e-3});
            std::vector<std::int32_t> parts{0};
            if (vertices > 2) parts.push_back(vertices / 2);
            shp_.Record(LineContent(parts, points));
            table_.Row({std::string(1, char('a' + random() % 3)), r == 90 ? "19991301" : ""});
        }
        WriteTable(table_);
    }
    // The calls and the last count of one import, read front to back and then through the
    // index; the second must equal the first.
    struct TOutcome {
        std::optional<std::string> failure;
        std::vector<std::string> calls;
        std::string count;
        bool operator==(const TOutcome&) const = default;
    };
    std::pair<TOutcome, TOutcome> ImportBothWays() {
        std::pair<TOutcome, TOutcome> outcomes;
        for (TOutcome* outcome : {&outcomes.first, &outcomes.second}) {
            // An index left by an earlier import would be read in place of the walk.
            std::remove((base_ + "shx").c_str());
            Write(shp_, outcome == &outcomes.second);
            outcome->failure = Import();
            outcome->calls = Calls();
            outcome->count = Count();
        }
        return outcomes;
    }

    TShapefileBuilder shp_{TShapeType::PolyLine};
    TDbfBuilder table_;
};

TEST_P(ImportThroughIndex, SendsWhatTheFileReadFrontToBackSends) {
    int seenAlive = 0;
    ui_->OnProcessMessages = [&] { seenAlive = std::max(seenAlive, shp::ImportWorkersAlive()); };
    for (std::optional<std::string> value : {std::optional<std::string>(), {"a"}, {"b"}}) {
        if (value)
            Select("CLASS", value);
        else
            form_.SelectColCombo->SetItemIndex(0);
        const auto [frontToBack, indexed] = ImportBothWays();
        EXPECT_EQ(indexed, frontToBack) << value.value_or("Select All");
        EXPECT_FALSE(frontToBack.calls.empty());
        EXPECT_EQ(frontToBack.count, "Completed");
        EXPECT_EQ(shp::ImportWorkersAlive(), 0);
    }
    EXPECT_EQ(seenAlive, GetParam().Count);
}

// Points decoded ahead come as the file read front to back gives them: those beyond float32 and
// null shapes give nothing, every other record its one point. Null shapes of a point's length
// leave the records back to back with one length, so they are decoded many at a time.
TEST_P(ImportThroughIndex, PointsComeAsTheFileReadFrontToBackGivesThem) {
    for (const bool pointLength : {false, true}) {
        shp_ = TShapefileBuilder(TShapeType::Point);
        for (int r = 0; r < 120; ++r) {
            if (r % 17 == 3)
                pointLength ? shp_.Record(PointContent(r, -r, TShapeType::Null)) : shp_.Null();
            else
                shp_.Point(r % 11 == 5 ? 1e300 : r + 0.5, -r);
        }
        const auto [frontToBack, indexed] = ImportBothWays();
        EXPECT_EQ(indexed, frontToBack) << pointLength;
        EXPECT_EQ(frontToBack.calls.size(), 120u - 7 - 10);
        EXPECT_EQ(indexed.count, "Completed");
    }
}

// A host that raises now and then gets the next part all the same.
TEST_P(ImportThroughIndex, AHostThatRaisesGetsTheSameCalls) {
    int calls = 0;
    host_.OnCall = [&](const THostCall& call) {
        if (call.Entry == "AddLine" && ++calls % 7 == 0) throw std::runtime_error("refused");
    };
    const auto [frontToBack, indexed] = ImportBothWays();
    EXPECT_EQ(indexed, frontToBack);
    EXPECT_EQ(indexed.count, "Completed");
    EXPECT_EQ(shp::ImportWorkersAlive(), 0);
}

// A row whose date cannot be read ends the import at its shape, after everything before it;
// the workers, which decoded further ahead, end with it.
TEST_P(ImportThroughIndex, AFailingRowEndsTheImportWhereItFails) {
    Select("BUILT", "");
    const auto [frontToBack, indexed] = ImportBothWays();
    EXPECT_EQ(indexed, frontToBack);
    EXPECT_EQ(indexed.failure, kImportFailed);
    EXPECT_EQ(indexed.count, "91");
    EXPECT_EQ(shp::ImportWorkersAlive(), 0);
}

// Exit pressed during the import takes effect once the import has returned.
TEST_P(ImportThroughIndex, ExitDuringTheImportLetsItComplete) {
    ui_->OnProcessMessages = [&] { form_.CancelBtn->Click(); };
    const auto [frontToBack, indexed] = ImportBothWays();
    EXPECT_EQ(indexed, frontToBack);
    EXPECT_EQ(indexed.count, "Completed");
    EXPECT_EQ(shp::ImportWorkersAlive(), 0);
}

INSTANTIATE_TEST_SUITE_P(Workers, ImportThroughIndex,
                         ::testing::Values(TWorkers{0, 0}, TWorkers{1, 0}, TWorkers{2, 256 << 10},
                                           TWorkers{4, 0}),
                         [](const auto& info) {
                             return std::to_string(info.param.Count) +
                                    (info.param.RunBytes ? "SmallRuns" : "");
                         });

// The tuning decides which files get workers: by the main file's size and its records' average
// size, the shipped one none for a file of a few records.
TEST_F(ImportFixture, TheTuningDecidesWhichFilesGetWorkers) {
    TShapefileBuilder shp(TShapeType::PolyLine);
    for (int r = 0; r < 20; ++r) shp.Record(LineContent({0}, TPoints(40, {double(r), 1.0})));
    Write(shp, true);
    WriteTable();
    const std::int64_t size = std::int64_t(shp.Shp().size()), average = size / 20;
    const bool several = rtl::ProcessorCount() >= 2;
    const struct {
        std::int64_t FromBytes, RecordBytes;
        bool Workers;
    } cases[] = {
        {shp::TWorkerTuning().FromBytes, shp::TWorkerTuning().RecordBytes, false},
        {size, average, several},
        {size + 1, 0, false},
        {0, average + 1, false},
    };
    for (const auto& c : cases) {
        shp::TWorkerTuning tuning;
        tuning.FromBytes = c.FromBytes;
        tuning.RecordBytes = c.RecordBytes;
        form_.SetWorkerTuning(tuning);
        int seenAlive = 0;
        ui_->OnProcessMessages = [&] {
            seenAlive = std::max(seenAlive, shp::ImportWorkersAlive());
        };
        EXPECT_EQ(Import(), std::nullopt);
        EXPECT_EQ(Count(), "Completed");
        EXPECT_EQ(Calls().size(), 20u);
        EXPECT_EQ(seenAlive > 0, c.Workers) << c.FromBytes << " " << c.RecordBytes;
        EXPECT_EQ(shp::ImportWorkersAlive(), 0);
    }
}

}  // namespace
