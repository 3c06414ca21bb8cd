#include "shapefile/FrontToBack.h"

#include <algorithm>
#include <cstddef>
#include <functional>
#include <limits>
#include <queue>
#include <utility>
#include <vector>

#include "shapefile/Narrowing.h"
#include "shapefile/ShapeRecords.h"
#include "shapefile/ShapefileLayout.h"
#include "platform/rtl/ByteReader.h"

namespace shp {

namespace {

constexpr std::int32_t kNullShape = std::int32_t(TShapeType::Null);
constexpr std::int32_t kPointShape = std::int32_t(TShapeType::Point);
constexpr std::int32_t kPolyLineShape = std::int32_t(TShapeType::PolyLine);
constexpr std::int32_t kPolygonShape = std::int32_t(TShapeType::Polygon);
constexpr std::size_t kHeadAndTypeSize = kRecordHeaderSize + 4;
constexpr std::size_t kPartsHeadSize = 44;  // own type, box, NumParts, NumPoints
constexpr std::int64_t kNullContentSize = 4;

// The search lets the dialog breathe after this many places, and keeps at most this many
// follow-on heads waiting to be checked (8 bytes each); past that, a follow-on is read on its own.
constexpr std::size_t kBreathePlaces = std::size_t(1) << 16;
constexpr std::size_t kMaxWaiting = std::size_t(1) << 21;
// During the check of hidden records, the dialog breathes after this many heads.
constexpr std::int64_t kBreatheHeads = 1 << 12;

// Whether the bytes at `at` are a record head in all but its number: a Content Length that
// fits the file and, first in the content, the file's shape type or a null shape.
bool IsRecordHead(const unsigned char* bytes, std::int64_t at, std::int64_t fileSize,
                  std::int32_t shapeType) {
    const std::int32_t type = rtl::LoadI32LE(bytes + kRecordHeaderSize);
    if (type != shapeType && type != kNullShape) return false;
    const std::int64_t content = DecodeHead(bytes).ContentBytes;
    return content >= kNullContentSize &&
           content <= fileSize - at - std::int64_t(kRecordHeaderSize);
}

// Whether a length that leads to `at` reaches the end of the file: no record header fits after.
bool ReachesEnd(std::int64_t at, std::int64_t fileSize) {
    return fileSize - at < std::int64_t(kRecordHeaderSize);
}

}  // namespace

TFrontToBackWalk::TFrontToBackWalk(TReadWindow& window, std::int64_t fileSize,
                                   std::int32_t shapeType, std::function<void()> breathe)
    : window_(window), fileSize_(fileSize), shapeType_(shapeType), breathe_(std::move(breathe)) {}

bool TFrontToBackWalk::Next() {
    const std::optional<std::int64_t> next =
        started_ ? Following() : std::optional<std::int64_t>(kFileHeaderSize);
    started_ = true;
    if (!next) return false;
    window_.MoveTo(*next);
    const unsigned char* bytes = window_.Peek(kRecordHeaderSize);
    if (!bytes) return false;
    const TRecordHead head = DecodeHead(bytes);
    head_ = *next;
    content_ = head.ContentBytes;
    fits_ = content_ <= fileSize_ - head_ - std::int64_t(kRecordHeaderSize);
    expected_ = head.First + 1;
    window_.Skip(kRecordHeaderSize);
    return true;
}

// Where the record after the current one starts, or nothing after the last.
std::optional<std::int64_t> TFrontToBackWalk::Following() {
    const std::int64_t content = head_ + std::int64_t(kRecordHeaderSize);
    // A record that the search found was chosen for the head its length leads to: that head is
    // taken, so the next search starts beyond what this one has read.
    const bool found = std::exchange(found_, false);
    // Where the length leads to a head that leads on to nothing the search can prove (the last
    // record before bytes that hold none), that head is still the next record when no other is
    // found: a length that holds loses no record.
    std::optional<std::int64_t> headLed;
    if (fits_) {
        const std::int64_t led = content + content_;
        if (ReachesEnd(led, fileSize_)) return std::nullopt;
        if (found || (numbersHold_ && NumberAt(led) == expected_)) return led;
        if (IsHeadAt(led)) headLed = led;
        if (headLed && Chains(led)) {
            if (numbersHold_) {
                if (const std::optional<std::int64_t> hidden = Swallowed(content, led))
                    return hidden;
                numbersHold_ = false;
            }
            return led;
        }
    }
    std::optional<std::int64_t> next = Search(content);
    // No record further on carries the next number: the numbers tell nothing, and any head will
    // do. This reads the rest of the file once more, once.
    if (!next && numbersHold_) {
        numbersHold_ = false;
        next = Search(content);
    }
    found_ = next.has_value();
    return next ? next : headLed;
}

std::optional<std::int64_t> TFrontToBackWalk::NumberAt(std::int64_t at) {
    unsigned char spare[kRecordHeaderSize];
    const unsigned char* bytes = window_.PeekAt(at, kRecordHeaderSize, spare);
    if (!bytes) return std::nullopt;
    return DecodeHead(bytes).First;
}

bool TFrontToBackWalk::IsHeadAt(std::int64_t at) {
    unsigned char spare[kHeadAndTypeSize];
    const unsigned char* bytes = window_.PeekAt(at, kHeadAndTypeSize, spare);
    return bytes && IsRecordHead(bytes, at, fileSize_, shapeType_);
}

// Whether the length of the record head at `at` leads to another head or to the end of the
// file. The head after it may lie far beyond the window: it is looked at without moving it.
bool TFrontToBackWalk::Chains(std::int64_t at) {
    const std::optional<std::int64_t> follow = [&]() -> std::optional<std::int64_t> {
        unsigned char spare[kRecordHeaderSize];
        const unsigned char* bytes = window_.PeekAt(at, kRecordHeaderSize, spare);
        if (!bytes) return std::nullopt;
        return at + std::int64_t(kRecordHeaderSize) + DecodeHead(bytes).ContentBytes;
    }();
    return follow && (ReachesEnd(*follow, fileSize_) || IsHeadAt(*follow));
}

// Where the current record's content ends by the layout of its own shape type, where that type
// has one and it lies inside what the Content Length claims.
std::optional<std::int64_t> TFrontToBackWalk::LayoutEnd(std::int64_t content) {
    unsigned char spare[kPartsHeadSize];
    const bool parts = shapeType_ == kPolyLineShape || shapeType_ == kPolygonShape;
    const std::size_t wanted =
        parts && content_ >= std::int64_t(kPartsHeadSize) ? kPartsHeadSize : 4;
    if (content_ < std::int64_t(wanted)) return std::nullopt;
    const unsigned char* bytes = window_.PeekAt(content, wanted, spare);
    if (!bytes) return std::nullopt;
    const std::int32_t own = rtl::LoadI32LE(bytes);
    std::int64_t size = 0;
    if (own == kNullShape) {
        size = kNullContentSize;
    } else if (own != shapeType_) {
        return std::nullopt;
    } else if (own == kPointShape) {
        size = std::int64_t(kPointContentSize);
    } else if (parts && wanted == kPartsHeadSize) {
        const std::int64_t numParts = rtl::LoadI32LE(bytes + 36);
        const std::int64_t numPoints = rtl::LoadI32LE(bytes + 40);
        if (numParts < 0 || numPoints < 0) return std::nullopt;
        size = std::int64_t(kPartsHeadSize) + 4 * numParts + std::int64_t(kPointSize) * numPoints;
    } else {
        return std::nullopt;
    }
    if (size > content_) return std::nullopt;
    return content + size;
}

// A length that reaches past the end of its record's layout and on to a head with another
// number than the next may have swallowed whole records: an editor that wrote a record's new
// length over its old one. They are there when the head where the layout ends carries the next
// number and the lengths from it chain to exactly the head the length leads to, so nothing
// between is skipped; then that head is the next record.
std::optional<std::int64_t> TFrontToBackWalk::Swallowed(std::int64_t content, std::int64_t led) {
    const std::optional<std::int64_t> end = LayoutEnd(content);
    if (!end || *end >= led || NumberAt(*end) != expected_) return std::nullopt;
    std::int64_t hops = 0;
    for (std::int64_t at = *end; at < led;) {
        if (++hops % kBreatheHeads == 0) breathe_();
        // The heads lie between the record and the place its length leads to: the window moves
        // forward over them once.
        window_.MoveTo(at);
        const unsigned char* bytes = window_.Peek(kHeadAndTypeSize);
        if (!bytes || !IsRecordHead(bytes, at, fileSize_, shapeType_)) return std::nullopt;
        at += std::int64_t(kRecordHeaderSize) + DecodeHead(bytes).ContentBytes;
        if (at == led) return *end;
    }
    return std::nullopt;
}

// The next record after a length that lies, from `from` on: a record head (with the next
// number, while the numbers hold) whose own length leads to another head, the one whose head
// after it comes first; failing that the first whose length reaches the end of the file, for a
// head that only reaches the end may be a stale one left inside the lying record's bytes.
//
// Every place is looked at once, front to back through the window. A candidate's head after
// it is checked when the walk of the places arrives there, never by moving the window ahead
// and back: the candidates wait in a heap by where their heads after them lie.
std::optional<std::int64_t> TFrontToBackWalk::Search(std::int64_t from) {
    const bool numbered = numbersHold_;
    // Both places as offsets from `from`, the head after it in the high half, so that the heap
    // orders by it and then by the candidate.
    constexpr std::int64_t kMaxOffset = std::numeric_limits<std::uint32_t>::max();
    std::priority_queue<std::uint64_t, std::vector<std::uint64_t>, std::greater<>> waiting;
    auto followOf = [](std::uint64_t entry) { return std::int64_t(entry >> 32); };
    std::optional<std::int64_t> reachingEnd;
    const std::int64_t last = fileSize_ - std::int64_t(kHeadAndTypeSize);
    for (std::int64_t at = from; at <= last;) {
        window_.MoveTo(at);
        const std::size_t span =
            std::size_t(std::min<std::int64_t>(fileSize_ - at, std::int64_t(window_.Capacity())));
        const unsigned char* bytes = window_.Peek(span);
        if (!bytes) break;  // the file is shorter than it was
        const std::size_t places = span - kHeadAndTypeSize + 1;
        for (std::size_t i = 0; i < places; ++i) {
            if (i % kBreathePlaces == 0) breathe_();
            const std::int64_t here = at + std::int64_t(i);
            if (!waiting.empty() && followOf(waiting.top()) == here - from) {
                if (IsRecordHead(bytes + i, here, fileSize_, shapeType_))
                    return from + std::int64_t(waiting.top() & kMaxOffset);
                while (!waiting.empty() && followOf(waiting.top()) == here - from) waiting.pop();
            }
            if (!IsRecordHead(bytes + i, here, fileSize_, shapeType_)) continue;
            const TRecordHead head = DecodeHead(bytes + i);
            if (numbered && head.First != expected_) continue;
            const std::int64_t follow = here + std::int64_t(kRecordHeaderSize) + head.ContentBytes;
            if (ReachesEnd(follow, fileSize_)) {
                if (!reachingEnd) reachingEnd = here;
            } else if (fileSize_ - follow < std::int64_t(kHeadAndTypeSize)) {
                // The head after it would be cut short: it leads nowhere.
            } else if (follow - from > kMaxOffset || waiting.size() >= kMaxWaiting) {
                if (IsHeadAt(follow)) return here;
            } else {
                waiting.push(std::uint64_t(follow - from) << 32 | std::uint64_t(here - from));
            }
        }
        at += std::int64_t(places);
    }
    return reachingEnd;
}

}  // namespace shp
