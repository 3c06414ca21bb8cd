/*
 * Parses the text of number, date and logical fields into typed values, returning an empty
 * optional for text it cannot read, so callers must test the result before using it.
 */
#include "dbf/DBFText.h"

#include <algorithm>

#include "platform/rtl/NumberText.h"

namespace dbf::detail {
namespace {

constexpr std::size_t kDateLength = 8;

// One part of a stored date: blanks, at least one digit, blanks, and nothing else.
bool ReadDatePart(std::string_view part, int& value, int& digits) {
    std::size_t i = 0;
    while (i < part.size() && part[i] == ' ') ++i;
    value = 0;
    digits = 0;
    // Callers pass at most four characters, so value cannot overflow.
    for (; i < part.size() && part[i] >= '0' && part[i] <= '9'; ++i, ++digits)
        value = value * 10 + (part[i] - '0');
    while (i < part.size() && part[i] == ' ') ++i;
    // Digits after an inner blank fail: "1 2 " stops at i = 2 of 4.
    return digits > 0 && i == part.size();
}

}  // namespace

std::optional<double> StoredNumber(std::string_view text) {
    double number;
    if (!rtl::TryStrToFloat(std::string(text), number, '.')) return std::nullopt;
    return number;
}

std::optional<TDateTime> StoredDate(std::string_view text) {
    // Padding keeps the fixed offsets below valid for short text; "202405" gets a blank day and
    // fails.
    std::string stored(kDateLength, ' ');
    std::copy_n(text.begin(), std::min(text.size(), kDateLength), stored.begin());
    const std::string_view all(stored);
    int year, month, day, yearDigits, digits;
    if (!ReadDatePart(all.substr(0, 4), year, yearDigits) ||
        !ReadDatePart(all.substr(4, 2), month, digits) ||
        !ReadDatePart(all.substr(6, 2), day, digits))
        return std::nullopt;
    // The digit count decides, not the value: "24  " gains the century, "0024" stays year 24.
    if (yearDigits <= 2) year += rtl::CurrentCentury();
    TDateTime date;
    if (!rtl::TryEncodeDate(year, month, day, date)) return std::nullopt;
    return date;
}

std::optional<bool> StoredLogical(unsigned char letter) {
    switch (letter) {
    case 'S':
    case 'T':
    case 'Y': return true;
    case 'F':
    case 'N': return false;
    // Lower-case letters end here too.
    default: return std::nullopt;
    }
}

}  // namespace dbf::detail
