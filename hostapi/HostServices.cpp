/*
 * Keeps the host's entry table and one static record for each kind of exchange, and makes the
 * library's calls into the host. A caller fills the record through its accessor and then calls the
 * matching hand-over, or asks for information and then reads the record the host filled. Each call
 * passes through GuardHostCall, so a failing entry surfaces as EHostError. The lock covers the
 * table and the run flags, not the records, which each later call of the same kind reuses.
 */
#include "hostapi/HostServices.h"

#include <cstring>
#include <mutex>

namespace {

// Static storage: zero when the library is loaded, never freed.
THostServices gServices;
TLandscapeInfo gLandscapeInfo;
TLayerInfo gLayerInfo;
TPointRecord gPointRecord;
TLineRecord gLineRecord;
TPolygonRecord gPolygonRecord;

// The table a run calls is changed only between runs, so no entry is ever read half replaced,
// whichever thread hands a table over.
std::mutex gTableLock;
bool gRunning = false;
bool gHandedDuringRun = false;
// Holds a table handed over during a run until EndHostRun; if several arrive, the last one wins.
THostServices gNextServices;

// The library checks neither code nor context: the host promises callable entries.
template <THostEntryIndex Number, class... Args>
void CallEntry(Args... args) {
    GuardHostCall(kHostEntry<Number>.Name, [&] {
        const auto& entry = gServices.Entries[Number];
        reinterpret_cast<THostProc<Number>>(entry.Code)(entry.Context, args...);
    });
}

}  // namespace

void InitHostServices(const THostServices& services) {
    const std::lock_guard<std::mutex> hold(gTableLock);
    if (gRunning) {
        std::memcpy(&gNextServices, &services, sizeof gNextServices);
        gHandedDuringRun = true;
    } else {
        std::memcpy(&gServices, &services, sizeof gServices);
    }
}
const THostServices& HostServices() { return gServices; }

// Only a caller that got true may call EndHostRun: after a refusal that call would end the other
// run and could swap the table under it.
bool BeginHostRun() {
    const std::lock_guard<std::mutex> hold(gTableLock);
    if (gRunning) return false;
    gRunning = true;
    return true;
}

void EndHostRun() {
    const std::lock_guard<std::mutex> hold(gTableLock);
    if (gHandedDuringRun) std::memcpy(&gServices, &gNextServices, sizeof gServices);
    gHandedDuringRun = false;
    gRunning = false;
}

void HostGetLandscapeInfo() {
    // Cleared first, so whatever the host leaves unwritten reads as zero and not as an earlier
    // answer.
    std::memset(&gLandscapeInfo, 0, sizeof gLandscapeInfo);
    CallEntry<kGetLandscapeInfo>(&gLandscapeInfo);
}
void HostGetLayerInfo(int index) {
    std::memset(&gLayerInfo, 0, sizeof gLayerInfo);
    CallEntry<kGetLayerInfo>(std::int32_t(index), &gLayerInfo);
}
void HostAddPoint() { CallEntry<kAddPoint>(&gPointRecord); }
void HostAddLine() { CallEntry<kAddLine>(&gLineRecord); }
void HostAddPolygon() { CallEntry<kAddPolygon>(&gPolygonRecord); }
void HostEndRun() { CallEntry<kEndRun>(); }

namespace {

// Each entry that takes a part, with its one record and its call.
struct TPartCall {
    THostEntryIndex Number;
    TPartRecord* Record;
    void (*HandOver)();
};
constexpr TPartCall kPartCalls[] = {
    {kAddLine, &gLineRecord, &HostAddLine},
    {kAddPolygon, &gPolygonRecord, &HostAddPolygon},
};

constexpr bool EveryPartEntryHasItsCall() {
    for (const THostEntryDescription& entry : kHostEntries) {
        if (entry.Record != THostRecordKind::Part) continue;
        bool found = false;
        for (const TPartCall& call : kPartCalls) found = found || call.Number == entry.Number;
        if (!found) return false;
    }
    return true;
}
static_assert(EveryPartEntryHasItsCall(), "a new part entry needs its record and call here");

}  // namespace

// An entry that takes no part, such as kAddPoint, gets an empty THostPartEntry.
THostPartEntry HostPartEntry(THostEntryIndex entry) {
    for (const TPartCall& call : kPartCalls)
        if (call.Number == entry) return {call.Record, call.HandOver};
    return {};
}

TLandscapeInfo& LandscapeInfo() { return gLandscapeInfo; }
TLayerInfo& LayerInfo() { return gLayerInfo; }
TPointRecord& PointRecord() { return gPointRecord; }
TLineRecord& LineRecord() { return gLineRecord; }
TPolygonRecord& PolygonRecord() { return gPolygonRecord; }

std::string LayerName(const TLayerInfo& info) {
    const void* end = std::memchr(info.Name, 0, kLayerNameLength);
    // The search stops at the field's end, since a full name has no terminator: "Road" and a zero
    // byte give 4, no zero byte gives 256.
    std::size_t length =
        end ? std::size_t(static_cast<const char*>(end) - info.Name) : kLayerNameLength;
    return std::string(info.Name, length);
}
