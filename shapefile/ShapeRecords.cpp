#include "shapefile/ShapeRecords.h"

#include <algorithm>
#include <cmath>

#include "shapefile/Narrowing.h"
#include "shapefile/ShapefileLayout.h"
#include "platform/rtl/ByteCursor.h"
#include "platform/rtl/ReadWindow.h"

namespace shp {

namespace {

constexpr std::size_t kPartsHeadSize = 44;   // own type, box, NumParts, NumPoints
constexpr std::size_t kNumPartsOffset = 36;  // NumPoints follows

// Decodes `count` points from the window into `vertices`, in spans that the window holds.
void ReadPoints(TReadWindow& window, std::int64_t count, TVertex2* vertices) {
    const std::int64_t span = std::int64_t(window.Capacity() / kPointSize);
    while (count > 0) {
        const std::size_t n = std::size_t(std::min(count, span));
        const unsigned char* points = window.Need(n * kPointSize);
        NarrowPoints(points, vertices, n);
        vertices += n;
        window.Skip(std::int64_t(n * kPointSize));
        count -= std::int64_t(n);
    }
}

// The record's `count` part starts, decoded from the window into `starts`.
void ReadPartStarts(TReadWindow& window, std::size_t count, std::int32_t* starts) {
    const std::size_t span = window.Capacity() / sizeof(std::int32_t);
    for (std::size_t done = 0; done < count;) {
        const std::size_t n = std::min(span, count - done);
        const std::size_t size = n * sizeof(std::int32_t);
        rtl::TByteCursor(window.Need(size), size).I32LE(starts + done, n);
        window.Skip(std::int64_t(n * sizeof(std::int32_t)));
        done += n;
    }
}

}  // namespace

std::int32_t* TPartStarts::Reserve(std::size_t count) {
    if (count > capacity_) {
        starts_.reset();
        capacity_ = 0;
        starts_.reset(new std::int32_t[count]);
        capacity_ = count;
    }
    return starts_.get();
}

std::size_t ReadWindowFor(std::int64_t fileSize) {
    return std::size_t(
        std::clamp<std::int64_t>(fileSize, 4096, std::int64_t(TReadWindow::kDefaultCapacity)));
}

void DecodeParts(TReadWindow& window, std::int64_t content, std::int32_t fileShapeType,
                 TPartStarts& partStarts, TShapeSink& sink) {
    if (content < std::int64_t(kPartsHeadSize)) return;
    const unsigned char* bytes = window.Peek(kPartsHeadSize);
    if (!bytes) return;
    rtl::TByteCursor head(bytes, kPartsHeadSize);
    if (head.I32LE() != fileShapeType) return;
    head.Seek(kNumPartsOffset);  // past the box
    const std::int64_t numParts = head.I32LE();
    const std::int64_t numPoints = head.I32LE();
    // Counts whose layout does not fit the record make it malformed: nothing of it is sent.
    if (numParts < 0 || numPoints < 0 ||
        std::int64_t(kPartsHeadSize) + 4 * numParts + std::int64_t(kPointSize) * numPoints >
            content)
        return;
    window.Skip(kPartsHeadSize);
    const std::size_t parts = std::size_t(numParts);
    std::int32_t* const starts = partStarts.Reserve(parts);
    ReadPartStarts(window, parts, starts);

    std::size_t p = 0;
    auto nextStart = [&](std::int64_t after) -> std::int64_t {
        for (; p < parts; ++p)
            if (starts[p] > after && starts[p] < numPoints) return starts[p++];
        return numPoints;
    };
    std::int64_t begin = nextStart(-1);
    window.Skip(begin * std::int64_t(kPointSize));  // points before the first part belong to none
    while (begin < numPoints) {
        const std::int64_t end = nextStart(begin);
        const std::int64_t count = end - begin;
        // Without room, this part's points are passed over; the next part may still fit.
        if (TVertex2* vertices = sink.BeginPart(count)) {
            ReadPoints(window, count, vertices);
            sink.EndPart();
        } else {
            window.Skip(count * std::int64_t(kPointSize));
        }
        begin = end;
    }
}

}  // namespace shp
