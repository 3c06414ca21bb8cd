#pragma once
// The byte-level interface to the host: its table of 32 entry points, the six of them that the
// library calls (kHostEntries) and the five records exchanged through them. The host is built
// separately, so every offset below is part of the contract; where addresses are 32 bits the
// layout is proven by static_asserts. The native build compiles the same declarations with
// 64-bit addresses, so the whole run is the same code on both, only the offsets of address
// fields differ there.
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(_WIN32) && !defined(_WIN64)
#define ORV_STDCALL __stdcall
#define ORV_HOST_LAYOUT_IS_32BIT 1
#else
#define ORV_STDCALL
#define ORV_HOST_LAYOUT_IS_32BIT 0
#endif

struct TLandscapeInfo;
struct TLayerInfo;
struct TPointRecord;
struct TPartRecord;

// One entry point of the host: the function and the context word passed back as its first
// argument. The function's real signature follows from what the entry passes (THostEntryProc).
struct THostEntry {
    void* Code;
    std::uint32_t Context;
};

enum THostEntryIndex : int {
    kGetLandscapeInfo = 0,
    kGetLayerInfo = 11,
    kAddPolygon = 25,
    kAddLine = 28,
    kAddPoint = 30,
    kEndRun = 31,
    kHostEntryCount = 32,
};

// What an entry passes beside its context word.
enum class THostRecordKind {
    None,           // nothing
    LandscapeInfo,  // a TLandscapeInfo, which the host fills
    LayerInfo,      // a layer index and a TLayerInfo, which the host fills
    Point,          // a TPointRecord, handed over
    Part,           // a TLineRecord or TPolygonRecord: one part or ring, handed over
};

// What of a shape an entry takes into the terrain layer.
enum class THostShape {
    None,   // nothing: the entry asks or tells
    Point,  // one point
    Line,   // one part of a polyline
    Ring,   // one ring of a polygon
};

// The entries the library calls, each described once: its place in the table, its name (in
// the guard's messages and the call log), what it passes and what of a shape it takes. The
// library's calls, the recording host with its tally, the call log, the summary and the
// picture all go by this table; the other 26 entries are never called.
struct THostEntryDescription {
    THostEntryIndex Number;
    const char* Name;
    THostRecordKind Record;
    THostShape Shape;
};

inline constexpr THostEntryDescription kHostEntries[] = {
    {kGetLandscapeInfo, "GetLandscapeInfo", THostRecordKind::LandscapeInfo, THostShape::None},
    {kGetLayerInfo, "GetLayerInfo", THostRecordKind::LayerInfo, THostShape::None},
    {kAddPolygon, "AddPolygon", THostRecordKind::Part, THostShape::Ring},
    {kAddLine, "AddLine", THostRecordKind::Part, THostShape::Line},
    {kAddPoint, "AddPoint", THostRecordKind::Point, THostShape::Point},
    {kEndRun, "EndRun", THostRecordKind::None, THostShape::None},
};

constexpr bool HostEntriesFitTheTable() {
    for (const THostEntryDescription& a : kHostEntries) {
        if (a.Number < 0 || a.Number >= kHostEntryCount) return false;
        for (const THostEntryDescription& b : kHostEntries)
            if (&a != &b && a.Number == b.Number) return false;
    }
    return true;
}
static_assert(HostEntriesFitTheTable(), "each described entry has a place of its own");

constexpr bool HostShapesGoWithTheirRecords() {
    for (const THostEntryDescription& e : kHostEntries) {
        const bool part = e.Shape == THostShape::Line || e.Shape == THostShape::Ring;
        if ((e.Shape == THostShape::Point) != (e.Record == THostRecordKind::Point) ||
            part != (e.Record == THostRecordKind::Part))
            return false;
    }
    return true;
}
static_assert(HostShapesGoWithTheirRecords(), "a point goes in a point record, a part in a part");

// The description of the entry at `number`, or nullptr for an entry the library never calls.
constexpr const THostEntryDescription* FindHostEntry(int number) {
    for (const THostEntryDescription& entry : kHostEntries)
        if (entry.Number == number) return &entry;
    return nullptr;
}
// What of a shape the entry at `number` takes; None for every entry that takes none.
constexpr THostShape HostShapeOf(int number) {
    const THostEntryDescription* entry = FindHostEntry(number);
    return entry ? entry->Shape : THostShape::None;
}
// The description of an entry the library calls (a compile-time error for any other).
template <THostEntryIndex Number>
inline constexpr const THostEntryDescription& kHostEntry = *FindHostEntry(Number);

// The signature of an entry that passes `Kind`; the context word always comes first.
template <THostRecordKind Kind>
struct THostEntryProc;
template <>
struct THostEntryProc<THostRecordKind::None> {
    using Type = void(ORV_STDCALL*)(std::uint32_t context);
};
template <>
struct THostEntryProc<THostRecordKind::LandscapeInfo> {
    using Type = void(ORV_STDCALL*)(std::uint32_t context, TLandscapeInfo* info);
};
template <>
struct THostEntryProc<THostRecordKind::LayerInfo> {
    using Type = void(ORV_STDCALL*)(std::uint32_t context, std::int32_t index, TLayerInfo* info);
};
template <>
struct THostEntryProc<THostRecordKind::Point> {
    using Type = void(ORV_STDCALL*)(std::uint32_t context, TPointRecord* record);
};
template <>
struct THostEntryProc<THostRecordKind::Part> {
    using Type = void(ORV_STDCALL*)(std::uint32_t context, TPartRecord* record);
};
// The signature of the entry at `Number`.
template <THostEntryIndex Number>
using THostProc = typename THostEntryProc<kHostEntry<Number>.Record>::Type;

using TGetLandscapeInfoProc = THostProc<kGetLandscapeInfo>;
using TGetLayerInfoProc = THostProc<kGetLayerInfo>;
using TAddPolygonProc = THostProc<kAddPolygon>;
using TAddLineProc = THostProc<kAddLine>;
using TAddPointProc = THostProc<kAddPoint>;
using TEndRunProc = THostProc<kEndRun>;
// The 26 entries the library never calls; a host may serve them with any function.
using TUnusedEntryProc = THostEntryProc<THostRecordKind::None>::Type;

struct THostServices {
    THostEntry Entries[kHostEntryCount];
};

// The host packs its records on 4-byte boundaries: TLandscapeInfo is 1124 bytes, not 1128.
#pragma pack(push, 4)

struct TLandscapeInfo {
    std::uint8_t HostBytes0[48];
    double MinX;
    double MinY;
    double MaxX;
    double MaxY;
    std::int32_t LayerCount;
    std::uint8_t HostBytes84[1124 - 84];
};

constexpr std::size_t kLayerNameLength = 256;

struct TLayerInfo {
    std::uint8_t HostBytes0[7];
    char Name[kLayerNameLength];  // ends at the first zero byte, or after all 256
    std::uint8_t HostBytes263[1360 - 263];
    // Unaligned in the host's layout: read and write them with memcpy, never by reference.
    std::uint8_t PointParam1Bytes[8];
    std::uint8_t PointParam2Bytes[8];
    std::uint8_t HostBytes1376[1920 - 1376];
};

struct TVertex2 {
    float X;
    float Y;
};

struct TPointRecord {
    std::uint32_t Reserved1;
    std::uint32_t Reserved2;
    std::int32_t LayerIndex;
    float X;
    float Y;
    float Param1;
    float Param2;
    std::uint8_t Unused28[92 - 28];
};

// One polyline part or one polygon ring.
struct TPartRecord {
    std::uint32_t Reserved1;
    std::uint32_t Reserved2;
    std::int32_t LayerIndex;
    std::int32_t VertexCount;
    TVertex2* Vertices;
};
// Two separate records of the same layout.
struct TLineRecord : TPartRecord {};
struct TPolygonRecord : TPartRecord {};

#pragma pack(pop)

inline double LoadParam(const std::uint8_t (&bytes)[8]) {
    double value;
    std::memcpy(&value, bytes, sizeof value);
    return value;
}
inline void StoreParam(std::uint8_t (&bytes)[8], double value) {
    std::memcpy(bytes, &value, sizeof value);
}

static_assert(offsetof(TLandscapeInfo, MinX) == 48);
static_assert(offsetof(TLandscapeInfo, MinY) == 56);
static_assert(offsetof(TLandscapeInfo, MaxX) == 64);
static_assert(offsetof(TLandscapeInfo, MaxY) == 72);
static_assert(offsetof(TLandscapeInfo, LayerCount) == 80);
static_assert(offsetof(TLayerInfo, Name) == 7);
static_assert(offsetof(TLayerInfo, PointParam1Bytes) == 1360);
static_assert(offsetof(TLayerInfo, PointParam2Bytes) == 1368);
static_assert(sizeof(TLayerInfo) == 1920);
static_assert(sizeof(TLandscapeInfo) == 1124);
static_assert(offsetof(TPointRecord, LayerIndex) == 8);
static_assert(offsetof(TPointRecord, X) == 12);
static_assert(offsetof(TPointRecord, Y) == 16);
static_assert(offsetof(TPointRecord, Param1) == 20);
static_assert(offsetof(TPointRecord, Param2) == 24);
static_assert(sizeof(TPointRecord) == 92);
static_assert(offsetof(TPartRecord, LayerIndex) == 8);
static_assert(offsetof(TPartRecord, VertexCount) == 12);
static_assert(offsetof(TPartRecord, Vertices) == 16);
static_assert(sizeof(TVertex2) == 8 && offsetof(TVertex2, Y) == 4);

#if ORV_HOST_LAYOUT_IS_32BIT
static_assert(sizeof(void*) == 4);
static_assert(sizeof(THostEntry) == 8 && offsetof(THostEntry, Context) == 4);
static_assert(sizeof(THostServices) == 256);
static_assert(sizeof(TLineRecord) == 20 && sizeof(TPolygonRecord) == 20);
#endif
