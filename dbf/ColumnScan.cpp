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

bool TColumnScan::Deleted() const { return record_ && record_[0] == kDBFDeletedFlag; }
