#include "arcview/ValueText.h"

#include "platform/db/DataSet.h"
#include "platform/db/Field.h"

std::string ValueText(TDataSet& table, const std::string& column) {
    TField& field = table.FieldByName(column);  // an unknown column raises even when empty
    if (table.IsEmpty()) return std::string();
    return ValueText(field);
}

std::string ValueText(const TField& field) {
    TFieldValue value = field.Value();
    return value.IsNull() ? std::string() : value.ToText();
}
