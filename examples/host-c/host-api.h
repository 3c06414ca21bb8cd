/* host-api.h: the host interface of arcview-shp-import.dll in plain C, as docs/host-api.md
 * gives it: the table, the records with their offsets checked at compile time, the entry
 * numbers and the three exports. Both hosts of this folder include it. */
#ifndef HOST_API_H
#define HOST_API_H

#include <stddef.h>
#include <stdint.h>

#pragma pack(push, 4)
typedef struct THostEntry {
    void* Code;
    uint32_t Context;
} THostEntry;
typedef struct THostServices {
    THostEntry Entries[32];
} THostServices;

typedef struct TLandscapeInfo {
    uint8_t HostBytes0[48];
    double MinX, MinY, MaxX, MaxY;
    int32_t LayerCount;
    uint8_t HostBytes84[1124 - 84];
} TLandscapeInfo;

typedef struct TLayerInfo {
    uint8_t HostBytes0[7];
    char Name[256];
    uint8_t HostBytes263[1360 - 263];
    uint8_t PointParam1[8], PointParam2[8]; /* float64, written with memcpy */
    uint8_t HostBytes1376[1920 - 1376];
} TLayerInfo;

typedef struct TVertex2 {
    float X, Y;
} TVertex2;

typedef struct TPointRecord {
    uint32_t Reserved1, Reserved2;
    int32_t LayerIndex;
    float X, Y, Param1, Param2;
    uint8_t Unused28[92 - 28];
} TPointRecord;

typedef struct TPartRecord {
    uint32_t Reserved1, Reserved2;
    int32_t LayerIndex;
    int32_t VertexCount;
    TVertex2* Vertices;
} TPartRecord, TLineRecord, TPolygonRecord;
#pragma pack(pop)

/* C99 has no static_assert: an array of negative size stops the build instead. */
#define LAYOUT_CHECK(name, condition) typedef char layout_check_##name[(condition) ? 1 : -1]
LAYOUT_CHECK(entry, sizeof(THostEntry) == 8 && offsetof(THostEntry, Context) == 4);
LAYOUT_CHECK(table, sizeof(THostServices) == 256);
LAYOUT_CHECK(landscape, sizeof(TLandscapeInfo) == 1124 && offsetof(TLandscapeInfo, MinX) == 48 &&
                            offsetof(TLandscapeInfo, MinY) == 56 &&
                            offsetof(TLandscapeInfo, MaxX) == 64 &&
                            offsetof(TLandscapeInfo, MaxY) == 72 &&
                            offsetof(TLandscapeInfo, LayerCount) == 80);
LAYOUT_CHECK(layer, sizeof(TLayerInfo) == 1920 && offsetof(TLayerInfo, Name) == 7 &&
                        offsetof(TLayerInfo, PointParam1) == 1360 &&
                        offsetof(TLayerInfo, PointParam2) == 1368);
LAYOUT_CHECK(point, sizeof(TPointRecord) == 92 && offsetof(TPointRecord, LayerIndex) == 8 &&
                        offsetof(TPointRecord, X) == 12 && offsetof(TPointRecord, Y) == 16 &&
                        offsetof(TPointRecord, Param1) == 20 &&
                        offsetof(TPointRecord, Param2) == 24);
LAYOUT_CHECK(part, sizeof(TPartRecord) == 20 && offsetof(TPartRecord, LayerIndex) == 8 &&
                       offsetof(TPartRecord, VertexCount) == 12 &&
                       offsetof(TPartRecord, Vertices) == 16);
LAYOUT_CHECK(vertex, sizeof(TVertex2) == 8 && offsetof(TVertex2, Y) == 4);

enum {
    kGetLandscapeInfo = 0,
    kGetLayerInfo = 11,
    kAddPolygon = 25,
    kAddLine = 28,
    kAddPoint = 30,
    kEndRun = 31,
    kEntryCount = 32
};

typedef void(__stdcall* TDescribePlugin)(char* name, int32_t* kind);
typedef void(__stdcall* TInitPlugin)(const THostServices* table);
typedef int32_t(__stdcall* TRunPlugin)(void);
/* GetProcAddress's result, as a type that converts to any function pointer without a warning. */
typedef void (*TAnyFunction)(void);

#endif
