// What a planned run's index entries prove about where its records lie: only a run whose
// entries put every record right after the one before, all of one length and inside the main
// file, is read as one stretch of records, and only where the records it passes over between
// read ones are few.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "shapefile/IndexPlan.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestFiles.h"

using namespace testsupport;

namespace {

using TEntries = std::vector<std::pair<std::uint32_t, std::uint32_t>>;

constexpr std::uint32_t kFirstWords = 50;  // right after the main file's header
constexpr std::uint32_t kPointWords = 10;  // a point's content
constexpr std::int64_t kStride = 28;       // a point record's bytes, its head included

TEntries PointEntries(int records) {
    TEntries entries;
    for (int r = 0; r < records; ++r)
        entries.push_back({kFirstWords + std::uint32_t(r) * 14, kPointWords});
    return entries;
}

struct TPlanCase {
    const char* Name;
    TEntries Entries;
    std::int64_t FileSize;
    std::function<bool(int)> Selected;  // of record r; none: every record
    bool BackToBack;
};

TEST(IndexPlan, ARunIsBackToBackOnlyWhereItsEntriesProveIt) {
    auto edited = [](TEntries entries, std::size_t i, std::pair<std::uint32_t, std::uint32_t> e) {
        entries[i] = e;
        return entries;
    };
    const std::int64_t five = 100 + 5 * kStride;
    const TPlanCase cases[] = {
        {"back to back", PointEntries(5), five, {}, true},
        {"one record", PointEntries(1), 100 + kStride, {}, true},
        {"a gap before the third",
         edited(PointEntries(5), 2, {kFirstWords + 30, kPointWords}),
         five + 4,
         {},
         false},
        {"the third longer",
         edited(PointEntries(5), 2, {kFirstWords + 28, kPointWords + 2}),
         five,
         {},
         false},
        {"the last past the file's end", PointEntries(5), five - 1, {}, false},
        {"the first inside the header",
         edited(PointEntries(1), 0, {40, kPointWords}),
         100 + kStride,
         {},
         false},
        {"every other record passed over", PointEntries(400), 100 + 400 * kStride,
         [](int r) { return r % 2 == 0; }, true},
        {"more than a gap's bytes passed over", PointEntries(400), 100 + 400 * kStride,
         [](int r) { return r == 0 || r > 300; }, false},
    };
    TTempFolder dir;
    for (const TPlanCase& c : cases) {
        WriteFile(dir.Path("plan.shx"), TShapefileBuilder(TShapeType::Point).Shx(c.Entries));
        shp::TIndexFile index = shp::OpenIndex(dir.Path("plan.shx"));
        ASSERT_TRUE(index.Stream) << c.Name;
        int row = 0;
        std::function<bool()> selected;
        if (c.Selected) selected = [&] { return c.Selected(row++); };
        shp::TIndexPlanner planner(index, c.FileSize, std::int64_t(1) << 20, selected);
        shp::TRun run;
        ASSERT_TRUE(planner.Plan(run)) << c.Name;
        EXPECT_EQ(run.Count(), c.Entries.size()) << c.Name;
        EXPECT_EQ(run.BackToBack(), c.BackToBack) << c.Name;
        if (c.BackToBack) {
            EXPECT_EQ(run.Content(), 2 * std::int64_t(kPointWords)) << c.Name;
        }
    }
}

}  // namespace
