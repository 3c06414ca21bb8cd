/*
 * Builds the table of callable entries and turns each call that comes in through it into a stored
 * THostCall, into counts, or both. The constructor registers the host, fills the slots and puts
 * the host's context number beside each function. An entry gets that number back as its first
 * argument, finds the host by it, lets OnEnter run, reads or fills the record, and ends in
 * Receive, or in Tally alone when nobody wants the call itself.
 */
#include "host/RecordingHost.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <utility>

namespace {

// Context words name hosts. A pointer does not fit 32 bits on the native build, so each host
// registers under a number of its own, never given again: a stale context finds no host and
// the entry returns without effect.
constexpr std::uint32_t kFirstContext = 0x484F0001;  // arbitrary, recognisable in a dump
// Slots are appended or set to null, never removed, because a slot's position is what a context
// encodes.
std::vector<TRecordingHost*>& Registry() {
    static std::vector<TRecordingHost*> hosts;
    return hosts;
}
TRecordingHost* Find(std::uint32_t context) {
    auto& hosts = Registry();
    // A context below kFirstContext wraps round to a huge unsigned slot, so one comparison rejects
    // both sides: 0x484F0003 gives slot 2, while 0 gives 0xB7B0FFFF. The slot of a destroyed host
    // holds null, which callers treat the same.
    std::uint32_t slot = context - kFirstContext;
    return slot < hosts.size() ? hosts[slot] : nullptr;
}
// The host of the context, told that `entry` has been entered.
TRecordingHost* Enter(std::uint32_t context, const char* entry) {
    TRecordingHost* host = Find(context);
    if (host) host->Enter(entry);
    return host;
}

template <class Record>
std::vector<std::uint8_t> RawBytes(const Record* record) {
#if ORV_HOST_LAYOUT_IS_32BIT
    auto bytes = reinterpret_cast<const std::uint8_t*>(record);
    return std::vector<std::uint8_t>(bytes, bytes + sizeof(Record));
#else
    (void)record;
    return {};
#endif
}

THostCall MakeCall(const char* entry, int number) {
    THostCall call;
    call.Entry = entry;
    call.EntryNumber = number;
    return call;
}

// Each entry the library calls is served by the function of what it passes, made for its
// number.
template <THostEntryIndex Number>
THostCall MakeCall() {
    return MakeCall(kHostEntry<Number>.Name, Number);
}

template <THostEntryIndex Number>
void ORV_STDCALL LandscapeInfoEntry(std::uint32_t context, TLandscapeInfo* info) {
    TRecordingHost* host = Enter(context, kHostEntry<Number>.Name);
    if (!host) return;
    THostCall call = MakeCall<Number>();
    // Taken before the fields are filled, so the bytes show what the library passed in, not the
    // answer.
    call.RecordBytes = RawBytes(info);
    const THostDescription& d = host->Description();
    info->MinX = d.MinX;
    info->MinY = d.MinY;
    info->MaxX = d.MaxX;
    info->MaxY = d.MaxY;
    info->LayerCount = std::int32_t(d.Layers.size());
    host->Receive(std::move(call), 0);
}

template <THostEntryIndex Number>
void ORV_STDCALL LayerInfoEntry(std::uint32_t context, std::int32_t index, TLayerInfo* info) {
    TRecordingHost* host = Enter(context, kHostEntry<Number>.Name);
    if (!host) return;
    THostCall call = MakeCall<Number>();
    call.Index = index;
    call.RecordBytes = RawBytes(info);
    const auto& layers = host->Description().Layers;
    // An index the host does not know gets an empty name and zero values, as a fresh record.
    THostLayer none;
    const THostLayer& layer =
        index >= 0 && std::size_t(index) < layers.size() ? layers[std::size_t(index)] : none;
    // Cleared first so that a short name leaves no old bytes behind it; a longer one is cut at
    // kLayerNameLength.
    std::memset(info->Name, 0, kLayerNameLength);
    std::memcpy(info->Name, layer.Name.data(), std::min(layer.Name.size(), kLayerNameLength));
    StoreParam(info->PointParam1Bytes, layer.PointParam1);
    StoreParam(info->PointParam2Bytes, layer.PointParam2);
    host->Receive(std::move(call), 0);
}

template <THostEntryIndex Number>
void ORV_STDCALL PointEntry(std::uint32_t context, TPointRecord* record) {
    TRecordingHost* host = Enter(context, kHostEntry<Number>.Name);
    if (!host) return;
    // Counting needs no THostCall, so a count-only run without an observer skips building one.
    // Receive tallies too, so a call must take just one of the two ways or it counts twice.
    if (!host->KeepsCalls()) return host->Tally(Number, 0);
    THostCall call = MakeCall<Number>();
    call.Layer = record->LayerIndex;
    call.X = record->X;
    call.Y = record->Y;
    call.P1 = record->Param1;
    call.P2 = record->Param2;
    call.RecordBytes = RawBytes(record);
    host->Receive(std::move(call), 0);
}

// The host copies the vertices during the call; it keeps neither address.
template <THostEntryIndex Number>
void ORV_STDCALL PartEntry(std::uint32_t context, TPartRecord* record) {
    TRecordingHost* host = Enter(context, kHostEntry<Number>.Name);
    if (!host) return;
    std::int32_t count = record->VertexCount;
    if (!host->KeepsCalls()) return host->Tally(Number, count);
    THostCall call = MakeCall<Number>();
    call.Layer = record->LayerIndex;
    if (count > 0 && record->Vertices)
        call.Vertices.assign(record->Vertices, record->Vertices + count);
    call.RecordBytes = RawBytes(record);
    host->Receive(std::move(call), count);
}

template <THostEntryIndex Number>
void ORV_STDCALL PlainEntry(std::uint32_t context) {
    if (TRecordingHost* host = Enter(context, kHostEntry<Number>.Name))
        host->Receive(MakeCall<Number>(), 0);
}

// The number is a template argument because the call brings only a context: a function per slot is
// what tells one unused entry from another.
template <int Number>
void ORV_STDCALL UnusedEntry(std::uint32_t context) {
    if (TRecordingHost* host = Enter(context, "Unused"))
        host->Receive(MakeCall("Unused", Number), 0);
}

template <class Proc>
void* Code(Proc proc) {
    return reinterpret_cast<void*>(proc);
}

template <int... N>
void FillUnused(THostServices& services, std::integer_sequence<int, N...>) {
    ((services.Entries[N].Code = Code(&UnusedEntry<N>)), ...);
}

// The variable code has the exact signature of one entry, so if constexpr must discard the other
// kinds, whose functions would not convert to it. A new THostRecordKind needs a line here, or its
// slot ends up null.
template <THostEntryIndex Number>
void* ServingCode() {
    using Kind = THostRecordKind;
    constexpr Kind kind = kHostEntry<Number>.Record;
    THostProc<Number> code = nullptr;
    if constexpr (kind == Kind::None) code = &PlainEntry<Number>;
    if constexpr (kind == Kind::LandscapeInfo) code = &LandscapeInfoEntry<Number>;
    if constexpr (kind == Kind::LayerInfo) code = &LayerInfoEntry<Number>;
    if constexpr (kind == Kind::Point) code = &PointEntry<Number>;
    if constexpr (kind == Kind::Part) code = &PartEntry<Number>;
    return Code(code);
}

template <std::size_t... I>
void FillDescribed(THostServices& services, std::index_sequence<I...>) {
    ((services.Entries[kHostEntries[I].Number].Code = ServingCode<kHostEntries[I].Number>()), ...);
}

}  // namespace

TRecordingHost::TRecordingHost(THostDescription description)
    : description_(std::move(description)) {
    auto& hosts = Registry();
    // Computed before the push, so it names the slot this host is about to take: the first host
    // gets 0x484F0001, the second 0x484F0002.
    std::uint32_t context = kFirstContext + std::uint32_t(hosts.size());
    hosts.push_back(this);

    // The order matters: every slot first gets its UnusedEntry, then the described ones are
    // overwritten. The other way round would hide them all.
    FillUnused(services_, std::make_integer_sequence<int, kHostEntryCount>{});
    FillDescribed(services_, std::make_index_sequence<std::size(kHostEntries)>{});
    for (auto& entry : services_.Entries) entry.Context = context;
}

// The slot is set to null, not erased: erasing would shift later hosts down and make their
// contexts name the wrong host.
TRecordingHost::~TRecordingHost() {
    for (auto& host : Registry())
        if (host == this) host = nullptr;
}

const THostServices& TRecordingHost::Services() const { return services_; }
const std::vector<THostCall>& TRecordingHost::Calls() const { return calls_; }
// Counts stay as they are, so GetCounts still covers the calls since construction.
void TRecordingHost::ClearCalls() { calls_.clear(); }
TRecordingHost::TCounts TRecordingHost::GetCounts() const { return counts_; }

// A ring of 5 vertices adds 1 to Calls and Polygons, and 5 to PolygonVertices and Vertices. A
// negative count adds no vertices.
void TRecordingHost::Tally(int entryNumber, std::int32_t vertexCount) {
    ++counts_.Calls;
    const long long vertices = vertexCount > 0 ? vertexCount : 0;
    switch (HostShapeOf(entryNumber)) {
    case THostShape::Point: ++counts_.Points; break;
    case THostShape::Line: ++counts_.Lines, counts_.LineVertices += vertices; break;
    case THostShape::Ring: ++counts_.Polygons, counts_.PolygonVertices += vertices; break;
    case THostShape::None: break;
    }
    counts_.Vertices += vertices;
}

void TRecordingHost::Receive(THostCall call, std::int32_t vertexCount) {
    Tally(call.EntryNumber, vertexCount);
    // Recorded before the observer runs, so a call whose observer throws is still seen.
    if (!description_.CountOnly) {
        calls_.push_back(std::move(call));
        // The reference points into calls_, so an observer that needs the call later must copy it:
        // the next push may move the elements.
        if (OnCall) OnCall(calls_.back());
    } else if (OnCall) {
        OnCall(call);
    }
}
