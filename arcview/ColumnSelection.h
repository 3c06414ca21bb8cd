#pragma once
// Which shapes of an import a column and a value select, decided on the table's record bytes:
// the column's rows are scanned as the file stores them, without moving the table's cursor,
// and each is matched by the column's TColumnText (the cache the value list is made with),
// on its bytes where they tell and by its text otherwise. The match is exactly ValueText's
// text against the chosen value, character by character.
//
// Shape n goes with row n of the file, deleted or not: a deleted row selects nothing, and a
// shape beyond the last row has no value, so the empty text selects it.
#include <memory>
#include <string>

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
    bool Next();

private:
    TDBF& table_;
    std::string column_, chosen_;
    std::unique_ptr<TColumnText> texts_;
    std::unique_ptr<TColumnScan> rows_;
};

}  // namespace shp
