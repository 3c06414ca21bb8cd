#pragma once
// Which shapes of an import a column and a value select, decided on the table's record bytes:
// the column's rows are scanned as the file stores them, without moving the table's cursor,
// a block of rows at a time, each matched on its bytes where they tell (TFieldMatch) and by
// its text from the column's TColumnText (the cache the value list is made with) otherwise.
// The match is exactly ValueText's text against the chosen value, character by character.
//
// Shape n goes with row n of the file, deleted or not: a deleted row selects nothing, and a
// shape beyond the last row has no value, so the empty text selects it.
#include <cstddef>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "dbf/FieldMatch.h"

class TColumnScan;
class TColumnText;
class TDBF;

namespace shp {

class TColumnSelection {
public:
    TColumnSelection(TDBF& table, std::string column, std::string chosenValue);
    ~TColumnSelection();
    TColumnSelection(const TColumnSelection&) = delete;
    TColumnSelection& operator=(const TColumnSelection&) = delete;

    // Whether the next shape, the first at the first call, is selected. Raises where the
    // value's text raises: an unknown column at the first shape, bytes that make no value (a
    // date of month 13) at the shape whose row holds them.
    bool Next() {
        if (at_ < decisions_.size()) {
            const TFieldMatch::TDecision decision = decisions_[at_++];
            if (decision != kRaises) return decision == TFieldMatch::kYes;
            Raise();
        }
        return NextBlock();
    }

private:
    // A row whose text raised when its block was decided: it raises when its shape comes.
    static constexpr auto kRaises = TFieldMatch::kUndecided;

    bool NextBlock();
    [[noreturn]] void Raise();

    TDBF& table_;
    std::string column_, chosen_;
    std::unique_ptr<TColumnText> texts_;
    std::unique_ptr<TColumnScan> rows_;
    std::unique_ptr<TFieldMatch> match_;
    std::vector<TFieldMatch::TDecision> decisions_;  // of the block's rows
    std::size_t at_ = 0;                             // the next shape's row in the block
    std::vector<std::exception_ptr> failures_;       // of the block's kRaises rows, in order
    std::size_t failed_ = 0;                         // those raised so far
};

}  // namespace shp
