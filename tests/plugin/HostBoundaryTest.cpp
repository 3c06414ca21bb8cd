// The library's side of the host boundary: the six calls reach the host that was handed over,
// with its context, and the records carry their fields at the host's offsets.
#include <gmock/gmock.h>

#include <cstring>

#include "host/RecordingHost.h"
#include "hostapi/HostServices.h"

using ::testing::ElementsAre;

namespace {

// Compares the raw bytes of the object, padding included, so a pass means that the whole storage
// is zero, which a check field by field could not show.
template <class Record>
bool AllZero(const Record& record) {
    auto p = reinterpret_cast<const unsigned char*>(&record);
    for (std::size_t i = 0; i < sizeof record; ++i)
        if (p[i]) return false;
    return true;
}

// Each CTest case runs in a process of its own, and under Wine this is the first case.
TEST(HostBoundary, TableAndRecordsAreZeroUntilUsed) {
    EXPECT_TRUE(AllZero(HostServices()));
    EXPECT_TRUE(AllZero(LandscapeInfo()));
    EXPECT_TRUE(AllZero(LayerInfo()));
    EXPECT_TRUE(AllZero(PointRecord()));
    EXPECT_TRUE(AllZero(LineRecord()));
    EXPECT_TRUE(AllZero(PolygonRecord()));
}

// Each value here is exact in binary, so the cases can compare doubles with EXPECT_EQ and need no
// tolerance.
THostDescription TwoLayers() {
    THostDescription d;
    d.MinX = -10.5;
    d.MinY = 20;
    d.MaxX = 1e6;
    d.MaxY = 3e6;
    d.Layers = {{"Terrain", 0.25, -4}, {"Roads", 1, 2}};
    return d;
}

TEST(HostBoundary, TheSixCallsReachTheHostHandedOverLast) {
    // Both hosts have the same description, so the values read back cannot tell which one
    // answered; only the recorded calls can.
    TRecordingHost first(TwoLayers()), second(TwoLayers());
    InitHostServices(first.Services());
    InitHostServices(second.Services());  // a later hand-over replaces the whole table

    HostGetLandscapeInfo();
    EXPECT_EQ(LandscapeInfo().MinX, -10.5);
    EXPECT_EQ(LandscapeInfo().MinY, 20);
    EXPECT_EQ(LandscapeInfo().MaxX, 1e6);
    EXPECT_EQ(LandscapeInfo().MaxY, 3e6);
    EXPECT_EQ(LandscapeInfo().LayerCount, 2);

    // Layer indexes count from 0: index 1 is "Roads", whose two numbers 1 and 2 come back as the
    // parameters below.
    HostGetLayerInfo(1);
    EXPECT_EQ(LayerName(LayerInfo()), "Roads");
    EXPECT_EQ(LoadParam(LayerInfo().PointParam1Bytes), 1);
    EXPECT_EQ(LoadParam(LayerInfo().PointParam2Bytes), 2);

    // The Add calls take no arguments. They send what the shared record holds at that moment, so
    // the fields must be set before the call.
    PointRecord().LayerIndex = 1;
    PointRecord().X = 1.5f;
    PointRecord().Y = -2;
    PointRecord().Param1 = 3;
    PointRecord().Param2 = 4;
    HostAddPoint();
    TVertex2 vertices[2] = {{1, 2}, {3, 4}};
    LineRecord().LayerIndex = 0;
    LineRecord().VertexCount = 2;
    LineRecord().Vertices = vertices;
    HostAddLine();
    PolygonRecord().LayerIndex = 1;
    PolygonRecord().VertexCount = 1;
    // One vertex starting at the second array element: the host must see {3, 4} alone, which shows
    // that both the pointer and the count are honoured.
    PolygonRecord().Vertices = vertices + 1;
    HostAddPolygon();
    HostEndRun();

    EXPECT_TRUE(first.Calls().empty());
    const auto& calls = second.Calls();
    std::vector<std::string> entries;
    for (const THostCall& call : calls)
        entries.push_back(call.Entry + " " + std::to_string(call.EntryNumber));
    // The number is the entry's position in the host's table. The list is in call order, which is
    // why the positions do not ascend.
    EXPECT_THAT(entries, ElementsAre("GetLandscapeInfo 0", "GetLayerInfo 11", "AddPoint 30",
                                     "AddLine 28", "AddPolygon 25", "EndRun 31"));
    EXPECT_EQ(calls[1].Index, 1);
    EXPECT_EQ(calls[2].Layer, 1);
    EXPECT_EQ(calls[2].X, 1.5f);
    EXPECT_EQ(calls[2].Y, -2.0f);
    EXPECT_EQ(calls[2].P1, 3.0f);
    EXPECT_EQ(calls[2].P2, 4.0f);
    ASSERT_EQ(calls[3].Vertices.size(), 2u);
    EXPECT_EQ(calls[3].Vertices[1].Y, 4.0f);
    ASSERT_EQ(calls[4].Vertices.size(), 1u);
    EXPECT_EQ(calls[4].Vertices[0].X, 3.0f);
    EXPECT_EQ(calls[4].Layer, 1);
}

// A name that fills all 256 bytes has no terminator, so its length has to be bounded by the field,
// not by a search for zero.
TEST(HostBoundary, ALayerNameEndsAtItsFirstZeroByteOrAfterAll256) {
    TLayerInfo info{};
    std::memset(info.Name, 'n', kLayerNameLength);
    EXPECT_EQ(LayerName(info), std::string(256, 'n'));
    for (std::size_t k : {0u, 1u, 100u, 255u}) {
        // Filled afresh each round, since the zero of the round before would end the name early:
        // with byte 1 still zero, k = 100 would give one character.
        std::memset(info.Name, 'n', kLayerNameLength);
        info.Name[k] = 0;
        EXPECT_EQ(LayerName(info), std::string(k, 'n')) << k;
    }
}

#if ORV_HOST_LAYOUT_IS_32BIT
// Where addresses are 32 bits, the bytes themselves: what the host reads at each offset.
std::uint32_t U32(const std::uint8_t* p) {
    // Lowest byte first. The top byte is widened to unsigned before the shift, because a value of
    // 0x80 or more moved up 24 bits does not fit a signed int.
    return p[0] | p[1] << 8 | p[2] << 16 | std::uint32_t(p[3]) << 24;
}
float F32(const std::uint8_t* p) {
    float f;
    // Copied and not read through a cast pointer, as a field may lie at an address that is not
    // aligned for its type.
    std::memcpy(&f, p, 4);
    return f;
}
double F64(const std::uint8_t* p) {
    double d;
    std::memcpy(&d, p, 8);
    return d;
}

TEST(HostBoundary, RawBytesSitAtTheHostsOffsets) {
    TRecordingHost host(TwoLayers());
    InitHostServices(host.Services());
    auto table = reinterpret_cast<const std::uint8_t*>(&HostServices());
    for (int n = 0; n < kHostEntryCount; ++n) {
        // An entry takes 8 bytes, the code address and then the context: entry 11 has its code at
        // 88 and its context at 92.
        EXPECT_EQ(U32(table + 8 * n),
                  std::uint32_t(reinterpret_cast<std::uintptr_t>(host.Services().Entries[n].Code)));
        // Compared with the context of entry 0 for every n, so this also requires the recording
        // host to use one context throughout.
        EXPECT_EQ(U32(table + 8 * n + 4), host.Services().Entries[0].Context);
    }

    HostGetLandscapeInfo();
    auto land = reinterpret_cast<const std::uint8_t*>(&LandscapeInfo());
    EXPECT_EQ(F64(land + 48), -10.5);
    EXPECT_EQ(F64(land + 72), 3e6);
    EXPECT_EQ(U32(land + 80), 2u);
    HostGetLayerInfo(0);
    auto layer = reinterpret_cast<const std::uint8_t*>(&LayerInfo());
    // The name begins at the odd offset 7, directly after the bytes before it, so padding inserted
    // by the compiler would break this check.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(layer + 7)), "Terrain");
    EXPECT_EQ(F64(layer + 1360), 0.25);
    EXPECT_EQ(F64(layer + 1368), -4);

    // The values differ from field to field, so two swapped fields would be noticed. Layer 7 does
    // not exist in this host, yet the number must arrive unchanged.
    PointRecord().LayerIndex = 7;
    PointRecord().X = 1;
    PointRecord().Y = 2;
    PointRecord().Param1 = 3;
    PointRecord().Param2 = 4;
    HostAddPoint();
    TVertex2 vertices[3] = {};
    LineRecord().LayerIndex = 5;
    LineRecord().VertexCount = 3;
    LineRecord().Vertices = vertices;
    HostAddLine();

    // Calls 0 and 1 were the landscape and layer queries above, so the point is call 2 and the
    // line call 3.
    const std::vector<std::uint8_t>& point = host.Calls()[2].RecordBytes;
    ASSERT_EQ(point.size(), 92u);
    EXPECT_EQ(U32(&point[0]) | U32(&point[4]), 0u);
    EXPECT_EQ(U32(&point[8]), 7u);
    EXPECT_EQ(F32(&point[12]), 1.0f);
    EXPECT_EQ(F32(&point[16]), 2.0f);
    EXPECT_EQ(F32(&point[20]), 3.0f);
    EXPECT_EQ(F32(&point[24]), 4.0f);
    const std::vector<std::uint8_t>& line = host.Calls()[3].RecordBytes;
    // The vertex pointer at offset 16 takes the last 4 bytes; with 8-byte addresses the record
    // could not be 20 bytes long.
    ASSERT_EQ(line.size(), 20u);
    EXPECT_EQ(U32(&line[8]), 5u);
    EXPECT_EQ(U32(&line[12]), 3u);
    EXPECT_EQ(U32(&line[16]), std::uint32_t(reinterpret_cast<std::uintptr_t>(vertices)));
}
#endif

// A host that writes only some fields, here none, must not pass on what the last call left.
void ORV_STDCALL WritesNoLandscape(std::uint32_t, TLandscapeInfo*) {}
void ORV_STDCALL WritesNoLayer(std::uint32_t, std::int32_t, TLayerInfo*) {}

TEST(HostBoundary, TheRecordsTheHostFillsAreClearedBeforeEachCall) {
    THostServices services{};
    services.Entries[kGetLandscapeInfo].Code = reinterpret_cast<void*>(&WritesNoLandscape);
    services.Entries[kGetLayerInfo].Code = reinterpret_cast<void*>(&WritesNoLayer);
    InitHostServices(services);
    // Dirtied first, because records that were still zero from the start would pass even if
    // nothing cleared them.
    std::memset(&LandscapeInfo(), 0xA5, sizeof(TLandscapeInfo));
    std::memset(&LayerInfo(), 0xA5, sizeof(TLayerInfo));
    HostGetLandscapeInfo();
    HostGetLayerInfo(1);
    EXPECT_TRUE(AllZero(LandscapeInfo()));
    EXPECT_TRUE(AllZero(LayerInfo()));
}

// A run calls the table it started with to its end; a second run meanwhile is refused, and the
// table handed over during the run is the next run's.
TEST(HostBoundary, ARunKeepsItsTableAndRefusesASecondRun) {
    TRecordingHost first(TwoLayers()), second(TwoLayers());
    InitHostServices(first.Services());
    ASSERT_TRUE(BeginHostRun());
    // The refused attempt leaves the first run active and needs no EndHostRun of its own.
    EXPECT_FALSE(BeginHostRun());
    InitHostServices(second.Services());
    // HostEndRun is a call to the host and goes to the run's table, here the first host's.
    // EndHostRun then closes the run on our side, and only after it can BeginHostRun succeed
    // again.
    HostEndRun();
    EndHostRun();
    EXPECT_EQ(first.Calls().size(), 1u);
    EXPECT_TRUE(second.Calls().empty());

    ASSERT_TRUE(BeginHostRun());
    HostEndRun();
    EndHostRun();
    // Still 1: the second run's call went to the table handed over while the first run was active,
    // with no further InitHostServices.
    EXPECT_EQ(first.Calls().size(), 1u);
    EXPECT_EQ(second.Calls().size(), 1u);
}

}  // namespace
