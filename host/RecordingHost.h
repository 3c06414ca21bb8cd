#pragma once
// A host table for tests and the host programs: all 32 entries are callable, the six that the
// library uses fill the info records from a description and record every call, and a call of
// any other entry is recorded as "Unused" with its number.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "hostapi/HostRecords.h"

struct THostLayer {
    std::string Name;
    double PointParam1 = 0, PointParam2 = 0;
};

struct THostDescription {
    double MinX = 0, MinY = 0, MaxX = 1000, MaxY = 1000;
    std::vector<THostLayer> Layers{{"Terrain", 0, 0}};  // LayerCount is Layers.size()
    bool CountOnly = false;  // keep counts only, no vertices (benchmarks, --count)
};

// One call of a host entry, as received.
struct THostCall {
    std::string Entry;                   // its name in kHostEntries, or "Unused" for the other 26
    int EntryNumber = 0;                 // 0..31
    int Index = -1;                      // GetLayerInfo's layer index
    std::int32_t Layer = 0;              // LayerIndex of a point or part
    float X = 0, Y = 0, P1 = 0, P2 = 0;  // AddPoint
    std::vector<TVertex2> Vertices;      // AddLine / AddPolygon (VertexCount of them)
    std::vector<std::uint8_t> RecordBytes;  // the exchange record's bytes (32-bit builds only)
};

class TRecordingHost {
public:
    explicit TRecordingHost(THostDescription description);
    ~TRecordingHost();  // unregisters itself; the table's entries stay callable
    TRecordingHost(const TRecordingHost&) = delete;
    TRecordingHost& operator=(const TRecordingHost&) = delete;

    const THostServices& Services() const;        // hand this to InitPlugin / InitHostServices
    const std::vector<THostCall>& Calls() const;  // empty in CountOnly mode
    void ClearCalls();
    std::function<void(const THostCall&)> OnCall;  // observer, called inside the entry
    // Called first in every entry, before any work of the entry's own: what the entry finds
    // is what the plug-in left.
    std::function<void(const char* entry)> OnEnter;

    // Every call, and by what of a shape its entry takes (kHostEntries): points, line parts
    // and polygon rings, with their vertices.
    struct TCounts {
        long long Points = 0, Lines = 0, Polygons = 0, Vertices = 0, Calls = 0;
        long long LineVertices = 0, PolygonVertices = 0;
    };
    TCounts GetCounts() const;

    const THostDescription& Description() const { return description_; }

    // Used by the entry functions; not for callers.
    void Enter(const char* entry) const {
        if (OnEnter) OnEnter(entry);
    }
    void Receive(THostCall call, std::int32_t vertexCount);
    void Tally(int entryNumber, std::int32_t vertexCount);  // counts only
    bool KeepsCalls() const { return !description_.CountOnly || OnCall != nullptr; }

private:
    THostDescription description_;
    THostServices services_{};
    std::vector<THostCall> calls_;
    TCounts counts_;
};
