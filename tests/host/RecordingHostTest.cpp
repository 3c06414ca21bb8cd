// The recording host: every one of its 32 entries callable, the unused ones reported by number,
// and stale contexts harmless.
#include <gmock/gmock.h>

#include "host/RecordingHost.h"

using ::testing::ElementsAre;

namespace {

// Takes the entry's code and context from the same slot, since a context belongs to its own host.
// The cast is right only for entries where IsUsed is false, as the used ones are called through
// other procedure types. n is not checked and must lie from 0 to kHostEntryCount - 1.
void CallUnused(const THostServices& table, int n) {
    reinterpret_cast<TUnusedEntryProc>(table.Entries[n].Code)(table.Entries[n].Context);
}

// These six and the 26 calls expected below make up the 32 entries, so a change here changes that
// number too.
bool IsUsed(int n) {
    return n == kGetLandscapeInfo || n == kGetLayerInfo || n == kAddPolygon || n == kAddLine ||
           n == kAddPoint || n == kEndRun;
}

TEST(RecordingHost, TheOtherTwentySixEntriesRecordTheirNumber) {
    TRecordingHost host({});
    std::vector<int> numbers;
    for (int n = 0; n < kHostEntryCount; ++n) {
        // Asserted, not expected, because the call below would otherwise jump through a null
        // pointer.
        ASSERT_NE(host.Services().Entries[n].Code, nullptr) << n;
        if (!IsUsed(n)) {
            CallUnused(host.Services(), n);
            numbers.push_back(n);
        }
    }
    // Stops the test on a wrong count, so the loop below cannot index past the recorded calls.
    ASSERT_EQ(host.Calls().size(), 26u);
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        EXPECT_EQ(host.Calls()[i].Entry, "Unused");
        EXPECT_EQ(host.Calls()[i].EntryNumber, numbers[i]);
    }
}

TEST(RecordingHost, EntriesOfAGoneHostStayCallableAndDoNothing) {
    THostServices stale;
    {
        TRecordingHost gone({});
        // Copied out of the inner scope, so the table outlives the host whose contexts it holds.
        stale = gone.Services();
    }
    TRecordingHost live({});  // may take the gone host's slot, but not its context
    CallUnused(stale, 1);
    TLandscapeInfo info{};
    reinterpret_cast<TGetLandscapeInfoProc>(stale.Entries[kGetLandscapeInfo].Code)(
        stale.Entries[kGetLandscapeInfo].Context, &info);
    EXPECT_EQ(info.LayerCount, 0);
    EXPECT_TRUE(live.Calls().empty());
    EXPECT_NE(live.Services().Entries[0].Context, stale.Entries[0].Context);
}

TEST(RecordingHost, LayersItDoesNotKnowAreEmptyAndLongNamesFillAll256Bytes) {
    THostDescription d;
    d.Layers = {{std::string(300, 'x'), 1, 2}};
    TRecordingHost host(d);
    auto getLayer =
        reinterpret_cast<TGetLayerInfoProc>(host.Services().Entries[kGetLayerInfo].Code);
    TLayerInfo info{};
    getLayer(host.Services().Entries[kGetLayerInfo].Context, 0, &info);
    // The length is given because a name that fills the field leaves no room for a terminating
    // zero.
    EXPECT_EQ(std::string(info.Name, 256), std::string(256, 'x'));
    // info still holds layer 0's 256 x's, so an empty name afterwards shows that the call for the
    // unknown layer cleared it.
    getLayer(host.Services().Entries[kGetLayerInfo].Context, 5, &info);
    EXPECT_EQ(info.Name[0], 0);
    EXPECT_EQ(LoadParam(info.PointParam1Bytes), 0);
    std::vector<int> indexes;
    for (const THostCall& call : host.Calls()) indexes.push_back(call.Index);
    // The request for the unknown layer 5 is recorded like the one for layer 0.
    EXPECT_THAT(indexes, ElementsAre(0, 5));
}

// The tally counts each call by what its entry takes, the same whether the calls are kept or
// not (the summary reads it either way); CountOnly keeps no calls.
TEST(RecordingHost, TalliesEachShapeWithItsVerticesWhetherCallsAreKeptOrNot) {
    for (const bool countOnly : {true, false}) {
        THostDescription d;
        d.CountOnly = countOnly;
        TRecordingHost host(d);
        const THostEntry& line = host.Services().Entries[kAddLine];
        const THostEntry& ring = host.Services().Entries[kAddPolygon];
        const THostEntry& point = host.Services().Entries[kAddPoint];
        TVertex2 v[4] = {};
        TLineRecord record{};
        record.VertexCount = 4;
        record.Vertices = v;
        reinterpret_cast<TAddLineProc>(line.Code)(line.Context, &record);
        reinterpret_cast<TAddLineProc>(line.Code)(line.Context, &record);
        TPolygonRecord polygon{};
        // The polygon shares the line's four vertices but states three, so the tally has to follow
        // VertexCount.
        polygon.VertexCount = 3;
        polygon.Vertices = v;
        reinterpret_cast<TAddPolygonProc>(ring.Code)(ring.Context, &polygon);
        TPointRecord p{};
        reinterpret_cast<TAddPointProc>(point.Code)(point.Context, &p);
        CallUnused(host.Services(), 3);
        auto counts = host.GetCounts();
        // Both passes run the same expectations, so a failure has to name its mode.
        SCOPED_TRACE(countOnly ? "count only" : "calls kept");
        EXPECT_EQ(counts.Lines, 2);
        EXPECT_EQ(counts.LineVertices, 8);
        EXPECT_EQ(counts.Polygons, 1);
        EXPECT_EQ(counts.PolygonVertices, 3);
        // Two lines of 4 and one polygon of 3 give 11; the point adds no vertex.
        EXPECT_EQ(counts.Vertices, 11);
        EXPECT_EQ(counts.Points, 1);
        // Two lines, a polygon, a point and the unused entry, which counts as a call but as no
        // shape.
        EXPECT_EQ(counts.Calls, 5);
        EXPECT_EQ(host.Calls().size(), countOnly ? 0u : 5u);
    }
}

}  // namespace
