#pragma once
// The byte-level interface to the host: its table of 32 entry points and the five records
// exchanged through it. The host is built separately, so every offset below is part of the
// contract; where addresses are 32 bits the layout is proven by static_asserts. The native
// build compiles the same declarations with 64-bit addresses, so the whole run is the same
// code on both, only the offsets of address fields differ there.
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
struct TLineRecord;
struct TPolygonRecord;

// One entry point of the host: the function and the context word passed back as its first
// argument. The function's real signature depends on the entry (see the T*Proc types).
struct THostEntry {
    void* Code;
    std::uint32_t Context;
};

using TGetLandscapeInfoProc = void(ORV_STDCALL*)(std::uint32_t context, TLandscapeInfo* info);
using TGetLayerInfoProc = void(ORV_STDCALL*)(std::uint32_t context, std::int32_t index,
                                             TLayerInfo* info);
using TAddPolygonProc = void(ORV_STDCALL*)(std::uint32_t context, TPolygonRecord* record);
using TAddLineProc = void(ORV_STDCALL*)(std::uint32_t context, TLineRecord* record);
using TAddPointProc = void(ORV_STDCALL*)(std::uint32_t context, TPointRecord* record);
using TEndRunProc = void(ORV_STDCALL*)(std::uint32_t context);
// The 26 entries the library never calls; a host may serve them with any function.
using TUnusedEntryProc = void(ORV_STDCALL*)(std::uint32_t context);

enum THostEntryIndex : int {
    kGetLandscapeInfo = 0,
    kGetLayerInfo = 11,
    kAddPolygon = 25,
    kAddLine = 28,
    kAddPoint = 30,
    kEndRun = 31,
    kHostEntryCount = 32,
};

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
