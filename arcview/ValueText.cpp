#include "arcview/ValueText.h"

#include "dbf/DBF.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/rtl/StringList.h"

namespace {

constexpr std::size_t kRememberedTexts = 4096;

std::string TextOf(const TField& field) {
    TFieldValue value = field.Value();
    return value.IsNull() ? std::string() : value.ToText();
}

}  // namespace

std::string ValueText(TDataSet& table, const std::string& column) {
    TField& field = table.FieldByName(column);  // an unknown column raises even when empty
    if (table.IsEmpty()) return std::string();
    return TextOf(field);
}

TColumnText::TColumnText(TDBF& table, std::string column)
    : table_(table), column_(std::move(column)), field_(table.FindField(column_)) {}

const std::string& TColumnText::Current(bool* metBefore) {
    if (metBefore) *metBefore = false;
    if (!field_ || table_.IsEmpty()) {
        uncached_ = ValueText(table_, column_);  // raises for an unknown column
        return uncached_;
    }
    const std::string_view bytes = table_.FieldBytes(*field_);
    if (auto found = texts_.find(bytes); found != texts_.end()) {
        if (metBefore) *metBefore = true;
        return found->second;
    }
    // The field found once stands for the column: no lookup by name per record.
    std::string text = TextOf(*field_);
    if (texts_.size() >= kRememberedTexts) {
        uncached_ = std::move(text);
        return uncached_;
    }
    const std::string& key = keys_.emplace_back(bytes);
    return texts_.emplace(std::string_view(key), std::move(text)).first->second;
}

void ListColumnValues(TDBF& table, const std::string& column, TStringList& values) {
    TColumnText text(table, column);
    for (table.First(); !table.Eof(); table.Next()) {
        bool metBefore = false;
        const std::string& value = text.Current(&metBefore);
        // Bytes met before gave a text that the list already holds.
        if (!metBefore) values.Add(value);
    }
}
