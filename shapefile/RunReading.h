#pragma once
// The one reading of a planned run's records, on whichever thread reads it: the importing
// thread hands each record's shapes to the host as they are decoded, a worker keeps them for
// it. Every record of the run is begun in turn, read or not, before anything of it is read
// (the importing thread counts it there), so whatever is raised after that belongs to it; a
// record that is read and whose header agrees with its entry is then decoded by the file's kind
// of shape into the sink its beginning gave.
//
// Where the plan proved that the run's records lie back to back with one content length and
// the kind decodes a content held whole (a point), the records are decoded straight from the
// window, as many at a time as it holds, with the same check of each record's header: finding
// a record then costs neither its entry nor a move of the window.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>

#include "shapefile/IndexPlan.h"
#include "shapefile/ShapeKinds.h"
#include "shapefile/ShapeRecords.h"
#include "platform/rtl/ReadWindow.h"

namespace shp {

namespace detail {

// The run's records from `i` on, straight from the window; false when a beginning said to
// stop. `i` is left at the first record not begun: the run's end, or where the file turned out
// shorter than when the run was planned, from which on the records are read one by one.
template <class Begin>
bool ReadBackToBack(const TRun& run, TReadWindow& window, bool readOn, const TShapeKind& kind,
                    std::size_t& i, Begin& begin) {
    const std::int64_t content = run.Content();
    // A record larger than the window is read alone (and a length of 32 bits is no size_t on
    // every build).
    const std::int64_t stride = std::int64_t(kRecordHeaderSize) + content;
    if (stride > std::int64_t(window.Capacity())) return true;
    const std::size_t most = window.Capacity() / std::size_t(stride);
    const std::int64_t first = run.Record(0).Start;
    window.LimitReadsTo(readOn ? std::numeric_limits<std::int64_t>::max()
                               : first + std::int64_t(run.Count()) * stride);
    while (i < run.Count()) {
        const std::size_t n = std::min(most, run.Count() - i);
        window.MoveTo(first + std::int64_t(i) * stride);
        const unsigned char* record = window.Peek(n * std::size_t(stride));
        if (!record) return true;
        for (const std::size_t end = i + n; i < end; ++i, record += stride) {
            TShapeSink* const sink = begin(i);
            if (!sink) return false;
            if (run.Read(i) && DecodeHead(record).ContentBytes == content)
                kind.DecodeContent(record + kRecordHeaderSize, content, kind.Type, *sink);
        }
    }
    return true;
}

}  // namespace detail

// Reads `run` through `window`; `readOn` for a reader that reads the runs one after another
// (see TRunReader). begin(i) returns the sink for record i, or nullptr to stop reading the run.
// `kind` nullptr: a type whose records decode to nothing. The part starts go into `starts`.
template <class Begin>
void ReadRun(const TRun& run, TReadWindow& window, bool readOn, const TShapeKind* kind,
             TPartStarts& starts, Begin&& begin) {
    std::size_t i = 0;
    if (kind && kind->DecodeContent && run.BackToBack() &&
        !detail::ReadBackToBack(run, window, readOn, *kind, i, begin))
        return;
    TRunReader reader(run, window, readOn);
    for (; i < run.Count(); ++i) {
        TShapeSink* const sink = begin(i);
        if (!sink) return;
        TPlannedRecord record;
        if (!run.Read(i) || !reader.Seek(i, record) || !kind) continue;
        kind->Decode(window, record.Content, kind->Type, starts, *sink);
    }
}

}  // namespace shp
