#include "dbf/ColumnScan.h"

#include <algorithm>

#include "dbf/DBFFile.h"
#include "platform/rtl/ReadWindow.h"

TColumnScan::TColumnScan(const TDBF& table, const TField& field)
    : table_(table), layout_(table.RecordLayout()) {
    const auto [offset, width] = table.FieldSpan(field);
    offset_ = offset;
    width_ = width;
    // A window no larger than the rows, so that a small table costs no large buffer.
    const std::int64_t bytes = std::int64_t(layout_.Records) * layout_.RecordLength;
    window_ = std::make_unique<TReadWindow>(
        table.File(),
        std::size_t(std::clamp<std::int64_t>(bytes, std::max(layout_.RecordLength, 1),
                                             std::int64_t(TReadWindow::kDefaultCapacity))));
    window_->MoveTo(layout_.DataStart);
}

TColumnScan::~TColumnScan() = default;

bool TColumnScan::Next() {
    if (row_ + 1 >= layout_.Records) {
        row_ = layout_.Records;
        return false;
    }
    ++row_;
    const std::size_t length = std::size_t(layout_.RecordLength);
    if (const unsigned char* bytes = window_->Peek(length)) {
        window_->Skip(std::int64_t(length));
        record_ = bytes;
        return true;
    }
    cutShort_.assign(length, ' ');
    table_.File().ReadAt(layout_.DataStart + row_ * layout_.RecordLength, cutShort_.data(), length);
    record_ = cutShort_.data();
    return true;
}

std::size_t TColumnScan::NextRows(std::size_t most, const unsigned char*& records) {
    const std::int64_t left = layout_.Records - (row_ + 1);
    if (left <= 0) {
        row_ = layout_.Records;
        return 0;
    }
    const std::size_t length = std::size_t(layout_.RecordLength);
    const std::size_t count = std::size_t(std::min<std::int64_t>(
        left,
        std::int64_t(std::clamp<std::size_t>(window_->Capacity() / std::max<std::size_t>(length, 1),
                                             1, std::max<std::size_t>(most, 1)))));
    if (!endCutShort_ && length > 0) {
        if (const unsigned char* bytes = window_->Peek(count * length)) {
            window_->Skip(std::int64_t(count * length));
            row_ += std::int64_t(count);
            record_ = bytes + (count - 1) * length;
            records = bytes;
            return count;
        }
        endCutShort_ = true;
    }
    Next();
    records = record_;
    return 1;
}
