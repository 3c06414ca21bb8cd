#include "arcview/ColumnSelection.h"

#include "arcview/ValueText.h"
#include "dbf/ColumnScan.h"
#include "dbf/DBF.h"

namespace shp {

TColumnSelection::TColumnSelection(TDBF& table, std::string column, std::string chosenValue)
    : table_(table), column_(std::move(column)), chosen_(std::move(chosenValue)) {}

TColumnSelection::~TColumnSelection() = default;

bool TColumnSelection::Next() {
    if (!rows_) {
        // An unknown column fails at the first shape.
        rows_ = std::make_unique<TColumnScan>(table_, table_.FieldByName(column_));
        texts_ = std::make_unique<TColumnText>(table_, column_);
    }
    if (!rows_->Next()) return chosen_.empty();
    if (rows_->Deleted()) return false;
    return texts_->Is(rows_->Bytes(), chosen_);
}

}  // namespace shp
