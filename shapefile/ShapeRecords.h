#pragma once
// The records of a main file as the import reads them: the record header and index entry,
// and a record's content decoded from a read window into what the host takes, a point or the
// vertices of each part, whoever hands them over and on whichever thread.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "shapefile/Format.h"
#include "shapefile/ShapefileLayout.h"
#include "hostapi/HostRecords.h"
#include "platform/rtl/ByteReader.h"
#include "platform/rtl/ReadWindow.h"

namespace shp {

// A record's header or an index entry: two big-endian words, the second the length of the
// record's content in 16-bit words. Both are unsigned here: a negative length is as far beyond
// the file as a huge one.
struct TRecordHead {
    std::int64_t First;  // the record number, or in an entry the record's offset in words
    std::int64_t ContentBytes;
};
inline TRecordHead DecodeHead(const unsigned char* bytes) {
    return {std::int64_t(rtl::LoadU32BE(bytes)), 2 * std::int64_t(rtl::LoadU32BE(bytes + 4))};
}

// A read window's capacity for a file of this size: no larger than the file, so a small file
// costs no large buffer, and at most TReadWindow's default.
std::size_t ReadWindowFor(std::int64_t fileSize);

// Rounds to the nearest float32; false when that is not a finite value (values within half a
// unit above the largest float still round to it).
inline bool NarrowValue(double value, float& result) {
    if (!(std::fabs(value) < kFloatLimit)) return false;
    result = static_cast<float>(value);
    return true;
}

// What a record's content is decoded into: a point, or its parts one after another.
class TShapeSink {
public:
    virtual void Point(float x, float y) = 0;
    // Room for the next part's vertices, or nullptr to pass its points over.
    virtual TVertex2* BeginPart(std::int64_t count) = 0;
    // The part's vertices are in the room BeginPart gave.
    virtual void EndPart() = 0;

protected:
    ~TShapeSink() = default;
};

// The room a record's part starts are decoded into, kept from record to record by whoever
// decodes them (one for each thread), so that no record costs an allocation of its own. It grows
// to the most parts of a record, which the content's length bounds, and is given back with it.
class TPartStarts {
public:
    // Room for `count` starts; std::bad_alloc when that much cannot be had.
    std::int32_t* Reserve(std::size_t count);

private:
    std::unique_ptr<std::int32_t[]> starts_;
    std::size_t capacity_ = 0;
};

// A point record's point, from its content held whole in memory; nothing when the content is
// no point of the file's shape type or its point is beyond float32, which leaves it out.
constexpr std::size_t kPointContentSize = 20;  // own type, X, Y
inline void DecodePointContent(const unsigned char* bytes, std::int64_t content,
                               std::int32_t fileShapeType, TShapeSink& sink) {
    if (content < std::int64_t(kPointContentSize) || rtl::LoadI32LE(bytes) != fileShapeType) return;
    // A point that the host cannot hold as float32 is left out, not moved.
    float x, y;
    if (NarrowValue(rtl::LoadF64LE(bytes + 4), x) && NarrowValue(rtl::LoadF64LE(bytes + 12), y))
        sink.Point(x, y);
}

// The same from its content at the window's position.
inline void DecodePoint(TReadWindow& window, std::int64_t content, std::int32_t fileShapeType,
                        TPartStarts&, TShapeSink& sink) {
    if (content < std::int64_t(kPointContentSize)) return;
    if (const unsigned char* bytes = window.Peek(kPointContentSize))
        DecodePointContent(bytes, content, fileShapeType, sink);
}

// The parts of a polyline or polygon record, from its content at the window's position. Only
// part starts that rise above the one before and stay below NumPoints count, so no part is
// empty and none reaches past the record's points; a record whose own type is not the file's,
// or whose counts do not fit its content, gives no part. A part is complete before anything of
// the next one is read. The part starts go into `starts`.
void DecodeParts(TReadWindow& window, std::int64_t content, std::int32_t fileShapeType,
                 TPartStarts& starts, TShapeSink& sink);

}  // namespace shp
