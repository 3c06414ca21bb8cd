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

namespace {

std::uint64_t Word(const unsigned char* bytes) {
    std::uint64_t word;
    std::memcpy(&word, bytes, sizeof word);
    return word;
}

std::uint64_t Mix(std::uint64_t hash, std::uint64_t word) {
    hash = (hash ^ word) * 0xFF51AFD7ED558CCDULL;
    return hash ^ (hash >> 32);
}

}  // namespace

TColumnSelection::TMatches::TKey TColumnSelection::TMatches::KeyOf(
    const unsigned char* bytes) const {
    TKey key;
    if (width_ >= 8) {
        key.First = Word(bytes);
        key.Last = Word(bytes + width_ - 8);
    } else {
        std::memcpy(&key.First, bytes, width_);
    }
    std::uint64_t hash = Mix(Mix(0x9E3779B97F4A7C15ULL ^ width_, key.First), key.Last);
    for (std::size_t i = 8; i + 8 < width_; i += 8) hash = Mix(hash, Word(bytes + i));
    key.Hash = hash;
    return key;
}

int TColumnSelection::TMatches::Find(const TKey& key, const unsigned char* bytes) const {
    if (slots_.empty()) return -1;
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = std::size_t(key.Hash) & mask;; i = (i + 1) & mask) {
        const TSlot& slot = slots_[i];
        if (slot.Index == 0) return -1;
        if (slot.Key.Hash == key.Hash && slot.Key.First == key.First && slot.Key.Last == key.Last &&
            (width_ <= 16 ||
             std::memcmp(long_.data() + std::size_t(slot.Index - 1) * width_, bytes, width_) == 0))
            return slot.Match ? 1 : 0;
    }
}

void TColumnSelection::TMatches::Add(const TKey& key, const unsigned char* bytes, bool match) {
    // At most half the slots in use, so a search ends soon at an empty one.
    if (2 * (size_ + 1) > slots_.size()) Rehash(std::max<std::size_t>(16, 2 * slots_.size()));
    if (width_ > 16) long_.insert(long_.end(), bytes, bytes + width_);
    const std::size_t mask = slots_.size() - 1;
    std::size_t i = std::size_t(key.Hash) & mask;
    while (slots_[i].Index != 0) i = (i + 1) & mask;
    slots_[i] = {key, std::uint32_t(++size_), match};
}

void TColumnSelection::TMatches::Rehash(std::size_t count) {
    std::vector<TSlot> old(count);
    old.swap(slots_);
    const std::size_t mask = slots_.size() - 1;
    for (const TSlot& slot : old) {
        if (slot.Index == 0) continue;
        std::size_t i = std::size_t(slot.Key.Hash) & mask;
        while (slots_[i].Index != 0) i = (i + 1) & mask;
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
    const TMatches::TKey key = matches_->KeyOf(bytes);
    if (const int known = matches_->Find(key, bytes); known >= 0) return known == 1;
    // Contents met for the first time are few: the cursor goes to their row for the text.
    table_.SetRecNo(int(row) + 1);
    const bool match = ValueText(table_, column_) == chosen_;
    if (matches_->Size() < kRememberedContents) matches_->Add(key, bytes, match);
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
