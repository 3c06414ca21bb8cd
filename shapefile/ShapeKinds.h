#pragma once
// The kinds of shape the dialog reads, one row each: its shape type, the name the probe shows,
// and its transfer: how the import decodes a record's content and which host entry takes what
// it gives. The probe refuses a file of any other type; the import, the worker threads and the
// probe all go by this table, so a new kind is a row and its decoding.
#include <cstdint>

#include "shapefile/ShapeRecords.h"
#include "hostapi/HostRecords.h"
#include "platform/rtl/ReadWindow.h"

namespace shp {

struct TShapeKind {
    std::int32_t Type;
    const char* Name;
    // The record's content at the window's position into the sink; `type` is the file's.
    void (*Decode)(TReadWindow& window, std::int64_t content, std::int32_t type,
                   TPartStarts& starts, TShapeSink& sink);
    // The same from a content held whole in memory, for a kind whose content is small and
    // read at once (a point): a run of such records lying back to back is decoded straight from
    // the window. nullptr for a kind that reads its content piece by piece.
    void (*DecodeContent)(const unsigned char* content, std::int64_t contentBytes,
                          std::int32_t type, TShapeSink& sink);
    // kAddPoint for a point, or the entry that takes each part.
    THostEntryIndex Entry;
};

// The kind of a file's shape type, or nullptr for a type the dialog does not read.
const TShapeKind* FindShapeKind(std::int32_t type);

}  // namespace shp
