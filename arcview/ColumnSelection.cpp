#include "arcview/ColumnSelection.h"

#include <algorithm>
#include <cstring>

#include "arcview/ValueText.h"
#include "dbf/DBFFile.h"
#include "platform/db/Field.h"
#include "platform/rtl/ReadWindow.h"

namespace shp {

namespace {

// As many contents as a value list holds before the walk keeps no more: a column of distinct
// values then costs a text per row, as it would without the table, and no more memory.
constexpr std::size_t kRememberedContents = 4096;

}  // namespace

std::uint64_t TColumnSelection::TMatches::Hash(const unsigned char* bytes, std::size_t width) {
    std::uint64_t hash = 0x9E3779B97F4A7C15ULL ^ width;
    std::size_t i = 0;
    for (; i + 8 <= width; i += 8) {
        std::uint64_t word;
        std::memcpy(&word, bytes + i, sizeof word);
        hash = (hash ^ word) * 0xFF51AFD7ED558CCDULL;
        hash ^= hash >> 32;
    }
    std::uint64_t tail = 0;
    std::memcpy(&tail, bytes + i, width - i);
    hash = (hash ^ tail) * 0xC4CEB9FE1A85EC53ULL;
    return hash ^ (hash >> 29);
}

int TColumnSelection::TMatches::Find(const unsigned char* bytes, std::uint64_t hash) const {
    if (slots_.empty()) return -1;
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = std::size_t(hash) & mask;; i = (i + 1) & mask) {
        const TSlot& slot = slots_[i];
        if (slot.Key == 0) return -1;
        if (slot.Hash == hash &&
            std::memcmp(keys_.data() + std::size_t(slot.Key - 1) * width_, bytes, width_) == 0)
            return slot.Match ? 1 : 0;
    }
}

void TColumnSelection::TMatches::Add(const unsigned char* bytes, std::uint64_t hash, bool match) {
    // At most half the slots in use, so a search ends soon at an empty one.
    if (2 * (size_ + 1) > slots_.size()) Rehash(std::max<std::size_t>(16, 2 * slots_.size()));
    keys_.insert(keys_.end(), bytes, bytes + width_);
    const std::size_t mask = slots_.size() - 1;
    std::size_t i = std::size_t(hash) & mask;
    while (slots_[i].Key != 0) i = (i + 1) & mask;
    slots_[i] = {hash, std::uint32_t(++size_), match};
}

void TColumnSelection::TMatches::Rehash(std::size_t count) {
    std::vector<TSlot> old(count);
    old.swap(slots_);
    const std::size_t mask = slots_.size() - 1;
    for (const TSlot& slot : old) {
        if (slot.Key == 0) continue;
        std::size_t i = std::size_t(slot.Hash) & mask;
        while (slots_[i].Key != 0) i = (i + 1) & mask;
        slots_[i] = slot;
    }
}

TColumnSelection::TColumnSelection(TDBF& table, std::string column, std::string chosenValue)
    : table_(table), column_(std::move(column)), chosen_(std::move(chosenValue)) {}

TColumnSelection::~TColumnSelection() = default;

bool TColumnSelection::Next() {
    if (!field_) {
        field_ = &table_.FieldByName(column_);  // an unknown column fails at the first shape
        layout_ = table_.RecordLayout();
        const auto [offset, width] = table_.FieldSpan(*field_);
        fieldOffset_ = offset;
        fieldWidth_ = width;
        matches_ = std::make_unique<TMatches>(width);
        // A window no larger than the rows, so a small table costs no large buffer.
        const std::int64_t bytes = std::int64_t(layout_.Records) * layout_.RecordLength;
        rows_ = std::make_unique<TReadWindow>(
            table_.File(),
            std::size_t(std::clamp<std::int64_t>(bytes, std::max(layout_.RecordLength, 1),
                                                 std::int64_t(TReadWindow::kDefaultCapacity))));
        rows_->MoveTo(layout_.DataStart);
    }
    const std::int64_t row = next_++;
    if (row >= layout_.Records) return chosen_.empty();
    const unsigned char* record = RowBytes(row);
    if (record[0] == kDBFDeletedFlag) return false;

    const unsigned char* bytes = record + fieldOffset_;
    const std::uint64_t hash = TMatches::Hash(bytes, fieldWidth_);
    if (const int known = matches_->Find(bytes, hash); known >= 0) return known == 1;
    // Contents met for the first time are few: the cursor goes to their row for the text.
    table_.SetRecNo(int(row) + 1);
    const bool match = ValueText(table_, column_) == chosen_;
    if (matches_->Size() < kRememberedContents) matches_->Add(bytes, hash, match);
    return match;
}

// The row's bytes in the window; the last row, when the end of the file cuts it short, with
// blanks for what is missing, as the table's cursor reads it.
const unsigned char* TColumnSelection::RowBytes(std::int64_t row) {
    const std::size_t length = std::size_t(layout_.RecordLength);
    if (const unsigned char* bytes = rows_->Peek(length)) {
        rows_->Skip(std::int64_t(length));
        return bytes;
    }
    lastRow_.assign(length, ' ');
    const std::int64_t start = layout_.DataStart + row * layout_.RecordLength;
    table_.File().ReadAt(start, lastRow_.data(), length);
    return lastRow_.data();
}

}  // namespace shp
