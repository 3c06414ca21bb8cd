#pragma once
// The text of a column's value in the table's current record, as the value list shows it and
// the import compares it: a text field's text, a number, date or logical value converted under
// the locale. A blank cell (a field without a value) and a table without records give "".
// An unknown column and a value that cannot be read (a date with month 13) raise.
#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>

class TDataSet;
class TDBF;
class TField;
class TStringList;

std::string ValueText(TDataSet& table, const std::string& column);

// ValueText of one column for a walk that asks for it on every record. The column is looked
// up once, and the text of field bytes met before in the walk is not made again: a column of
// few values costs a lookup of its bytes per record. Raises where ValueText raises, every time.
class TColumnText {
public:
    TColumnText(TDBF& table, std::string column);
    TColumnText(const TColumnText&) = delete;
    TColumnText& operator=(const TColumnText&) = delete;

    // The text of the current record's value; `metBefore`, when given, tells whether an
    // earlier record of the walk held the same bytes.
    const std::string& Current(bool* metBefore = nullptr);

private:
    TDBF& table_;
    std::string column_;
    const TField* field_;
    std::string uncached_;
    // Texts by field bytes; the keys view the bytes kept in `keys_`. Only so many are kept, so
    // that a column of distinct values costs no more memory than its list does.
    std::deque<std::string> keys_;
    std::unordered_map<std::string_view, std::string> texts_;
};

// The value list of a column: the distinct texts of the records a walk from First to the end
// visits, sorted and compared without regard to letter case, the first form met kept; as
// adding ValueText of every record to a TStringList gives them, at a fraction of the cost.
void ListColumnValues(TDBF& table, const std::string& column, TStringList& values);
