#pragma once
// The walk of a main file front to back, for a file without a usable index: where each record
// starts, found from the Content Lengths, and where one of them lies, by a search for the next
// record head.
//
// A length is trusted where it leads to a record head in all but its number (a length that
// fits the file, the file's shape type or a null shape first in its content) whose own length
// leads on to another such head or to the end of the file: that is the next record, whatever
// its number, since an edit in place leaves the numbers out of order while the lengths still
// chain. A head with the number that follows is taken without more. Only where a length leads
// to no head at all is the next record looked for, from the lying record's content on; the
// searches never read the same bytes twice (but for one more look when no record further on
// carries the next number), so the walk costs time linear in the file, however its bytes lie.
#include <cstdint>
#include <functional>
#include <optional>

#include "platform/rtl/ReadWindow.h"

namespace shp {

class TFrontToBackWalk {
public:
    // `breathe` is called every so often during a long search, so that the dialog can show
    // its count and handle its messages meanwhile.
    TFrontToBackWalk(TReadWindow& window, std::int64_t fileSize, std::int32_t shapeType,
                     std::function<void()> breathe);

    // Moves to the next record, the window at its content: false after the last.
    bool Next();
    // The record's Content Length in bytes, and whether that much content lies in the file.
    std::int64_t ContentBytes() const { return content_; }
    bool Fits() const { return fits_; }

private:
    std::optional<std::int64_t> Following();
    std::optional<std::int64_t> NumberAt(std::int64_t at);
    bool IsHeadAt(std::int64_t at);
    bool Chains(std::int64_t at);
    std::optional<std::int64_t> LayoutEnd(std::int64_t content);
    std::optional<std::int64_t> Swallowed(std::int64_t content, std::int64_t led);
    std::optional<std::int64_t> Search(std::int64_t from);

    TReadWindow& window_;
    const std::int64_t fileSize_;
    const std::int32_t shapeType_;
    const std::function<void()> breathe_;
    bool started_ = false;
    std::int64_t head_ = 0;  // where the current record's head lies
    std::int64_t content_ = 0;
    bool fits_ = false;
    std::int64_t expected_ = 0;  // the number that follows the current record's
    bool found_ = false;         // the current record was found by a search
    // Cleared once a record has been taken whose number is not the one that follows: the
    // numbers then tell nothing, and a search takes a head of any number.
    bool numbersHold_ = true;
};

}  // namespace shp
