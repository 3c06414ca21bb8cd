/*
 * Turns blocks of table rows into decisions that Next hands out one shape at a time. NextBlock
 * refills the block, first by comparing bytes, then by text for rows the bytes leave open, and
 * answers through Next. An exception met on the way is stored, and Raise throws it when its shape
 * comes up.
 */
#include "arcview/ColumnSelection.h"

#include "arcview/ValueText.h"
#include "dbf/ColumnScan.h"
#include "dbf/DBF.h"

namespace shp {

namespace {

// Rows decided in one loop: their decisions stay in the first level cache.
constexpr std::size_t kBlockRows = 2048;

}  // namespace

TColumnSelection::TColumnSelection(TDBF& table, std::string column, std::string chosenValue)
    : table_(table), column_(std::move(column)), chosen_(std::move(chosenValue)) {}

TColumnSelection::~TColumnSelection() = default;

bool TColumnSelection::NextBlock() {
    if (!rows_) {
        // An unknown column fails at the first shape.
        const TField& field = table_.FieldByName(column_);
        rows_ = std::make_unique<TColumnScan>(table_, field);
        texts_ = std::make_unique<TColumnText>(table_, column_);
        match_ = std::make_unique<TFieldMatch>(table_, field, chosen_);
    }
    at_ = 0;
    failures_.clear();
    failed_ = 0;
    const unsigned char* records = nullptr;
    const std::size_t count = rows_->NextRows(kBlockRows, records);
    if (count == 0) {
        // Emptied so that Next comes back here for each later shape instead of replaying the old
        // block.
        decisions_.clear();
        return chosen_.empty();
    }
    const std::size_t length = rows_->RecordLength(), offset = rows_->FieldOffset();
    const std::size_t width = rows_->FieldWidth();
    decisions_.resize(count);
    match_->DecideRows(records + offset, count, length, decisions_.data());
    for (std::size_t i = 0; i < count; ++i) {
        const unsigned char* record = records + i * length;
        TFieldMatch::TDecision& decision = decisions_[i];
        // Tested first, so a deleted row overrides a match on its bytes and its text is not read.
        if (TColumnScan::Deleted(record)) {
            decision = TFieldMatch::kNo;
        } else if (decision == TFieldMatch::kUndecided) {
            try {
                const std::string_view bytes(reinterpret_cast<const char*>(record + offset), width);
                decision = texts_->Of(bytes) == chosen_ ? TFieldMatch::kYes : TFieldMatch::kNo;
            } catch (...) {
                failures_.push_back(std::current_exception());
                // Same value as kUndecided, so each row left with it needs its exception in
                // failures_, in row order.
                decision = kRaises;
            }
        }
    }
    return Next();
}

void TColumnSelection::Raise() { std::rethrow_exception(failures_[failed_++]); }

}  // namespace shp
