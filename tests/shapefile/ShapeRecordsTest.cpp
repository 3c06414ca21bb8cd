// A polyline's or polygon's parts decoded from the main file: the parts that the starts make,
// and the room those starts are read into, which one record leaves to the next, so that a file
// of many records costs no allocation per record.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/rtl/FileStream.h"
#include "platform/rtl/ReadWindow.h"
#include "shapefile/ShapeRecords.h"
#include "tests/support/AllocationTracker.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestFiles.h"

using namespace testsupport;

namespace {

// Counts what the records give into room of its own, allocating nothing while it decodes.
class TCountingSink : public shp::TShapeSink {
public:
    static constexpr std::size_t kRoom = 1024;

    void Point(float, float) override { ++points_; }
    TVertex2* BeginPart(std::int64_t count) override {
        last_ = std::size_t(count);
        return count <= std::int64_t(kRoom) ? room_.data() : nullptr;
    }
    void EndPart() override {
        ++parts_;
        sizes_[std::min(last_, kRoom)]++;
    }

    std::size_t Parts() const { return parts_; }
    std::size_t PartsOf(std::size_t vertices) const { return sizes_[vertices]; }
    const TVertex2& First() const { return room_[0]; }

private:
    std::vector<TVertex2> room_ = std::vector<TVertex2>(kRoom);
    std::vector<std::size_t> sizes_ = std::vector<std::size_t>(kRoom + 1);
    std::size_t parts_ = 0, points_ = 0, last_ = 0;
};

TPoints Line(int count) {
    TPoints points;
    for (int i = 0; i < count; ++i) points.push_back({double(i), double(-i)});
    return points;
}

struct TDecodeCase {
    const char* Name;
    std::vector<std::int32_t> Starts;
    int Points;
    std::vector<std::size_t> PartSizes;  // the parts the record gives, in vertices
};

}  // namespace

// After a record of many parts, records of fewer parts whose starts are read into the same
// room: none of them may meet the starts the large one left behind, and none allocates.
TEST(DecodeParts, EveryRecordAfterTheLargestReadsItsStartsIntoTheSameRoom) {
    std::vector<std::int32_t> many;
    for (int i = 0; i < 64; ++i) many.push_back(2 * i);
    const TDecodeCase cases[] = {
        {"many parts", many, 128, std::vector<std::size_t>(64, 2)},
        {"one part", {0}, 6, {6}},
        {"starts that fall back", {0, 4, 2}, 6, {4, 2}},
        {"a start past the points", {0, 3, 9}, 6, {3, 3}},
        {"no parts", {}, 6, {}},
        {"points before the first part", {2, 4}, 6, {2, 2}},
    };
    TShapefileBuilder shp(TShapeType::PolyLine);
    constexpr int kRepeats = 50;
    for (int r = 0; r < kRepeats; ++r)
        for (const TDecodeCase& c : cases) shp.Record(LineContent(c.Starts, Line(c.Points)));
    TTempFolder dir;
    WriteFile(dir.Path("lines.shp"), shp.Shp());
    const auto entries = shp.Entries();

    TFileStream stream(dir.Path("lines.shp"), TFileMode::OpenRead);
    TReadWindow window(stream, 4096);
    shp::TPartStarts starts;
    std::size_t record = 0;
    auto decode = [&](TCountingSink& sink) {
        const auto [offsetWords, contentWords] = entries[record++];
        window.MoveTo(2 * std::int64_t(offsetWords) + std::int64_t(shp::kRecordHeaderSize));
        shp::DecodeParts(window, 2 * std::int64_t(contentWords), std::int32_t(TShapeType::PolyLine),
                         starts, sink);
    };

    for (const TDecodeCase& c : cases) {
        TCountingSink sink;
        decode(sink);
        EXPECT_EQ(sink.Parts(), c.PartSizes.size()) << c.Name;
        for (std::size_t size : c.PartSizes)
            EXPECT_EQ(sink.PartsOf(size),
                      std::size_t(std::count(c.PartSizes.begin(), c.PartSizes.end(), size)))
                << c.Name;
    }
    TCountingSink rest;
    alloctest::StartTracking();
    while (record < entries.size()) decode(rest);
    alloctest::StopTracking();
    EXPECT_EQ(alloctest::Allocations(), 0u);
    EXPECT_EQ(rest.Parts(), (kRepeats - 1) * (64 + 1 + 2 + 2 + 0 + 2));
}
