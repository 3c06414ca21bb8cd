#pragma once
// The text of a column's value in the table's current record, as the value list shows it and
// the import compares it: a text field's text, a number, date or logical value converted under
// the locale. A blank cell (a field without a value) and a table without records give "".
// An unknown column and a value that cannot be read (a date with month 13) raise.
#include <string>

class TDataSet;
class TField;

std::string ValueText(TDataSet& table, const std::string& column);
// The same for a field already found, in a table that has a current record.
std::string ValueText(const TField& field);
