#include "hostapi/HostServices.h"

#include <cstring>

namespace {

// Static storage: zero when the library is loaded, never freed.
THostServices gServices;
TLandscapeInfo gLandscapeInfo;
TLayerInfo gLayerInfo;
TPointRecord gPointRecord;
TLineRecord gLineRecord;
TPolygonRecord gPolygonRecord;

// The library checks neither code nor context: the host promises callable entries.
template <class Proc>
Proc EntryCode(THostEntryIndex index) {
    return reinterpret_cast<Proc>(gServices.Entries[index].Code);
}
std::uint32_t EntryContext(THostEntryIndex index) { return gServices.Entries[index].Context; }

}  // namespace

void InitHostServices(const THostServices& services) {
    std::memcpy(&gServices, &services, sizeof gServices);
}
const THostServices& HostServices() { return gServices; }

void HostGetLandscapeInfo() {
    GuardHostCall("GetLandscapeInfo", [] {
        EntryCode<TGetLandscapeInfoProc>(kGetLandscapeInfo)(EntryContext(kGetLandscapeInfo),
                                                            &gLandscapeInfo);
    });
}
void HostGetLayerInfo(int index) {
    GuardHostCall("GetLayerInfo", [index] {
        EntryCode<TGetLayerInfoProc>(kGetLayerInfo)(EntryContext(kGetLayerInfo), index,
                                                    &gLayerInfo);
    });
}
void HostAddPoint() {
    GuardHostCall("AddPoint", [] {
        EntryCode<TAddPointProc>(kAddPoint)(EntryContext(kAddPoint), &gPointRecord);
    });
}
void HostAddLine() {
    GuardHostCall("AddLine",
                  [] { EntryCode<TAddLineProc>(kAddLine)(EntryContext(kAddLine), &gLineRecord); });
}
void HostAddPolygon() {
    GuardHostCall("AddPolygon", [] {
        EntryCode<TAddPolygonProc>(kAddPolygon)(EntryContext(kAddPolygon), &gPolygonRecord);
    });
}
void HostEndRun() {
    GuardHostCall("EndRun", [] { EntryCode<TEndRunProc>(kEndRun)(EntryContext(kEndRun)); });
}

TLandscapeInfo& LandscapeInfo() { return gLandscapeInfo; }
TLayerInfo& LayerInfo() { return gLayerInfo; }
TPointRecord& PointRecord() { return gPointRecord; }
TLineRecord& LineRecord() { return gLineRecord; }
TPolygonRecord& PolygonRecord() { return gPolygonRecord; }

std::string LayerName(const TLayerInfo& info) {
    const void* end = std::memchr(info.Name, 0, kLayerNameLength);
    std::size_t length =
        end ? std::size_t(static_cast<const char*>(end) - info.Name) : kLayerNameLength;
    return std::string(info.Name, length);
}
