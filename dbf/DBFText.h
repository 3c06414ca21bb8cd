#pragma once
// The text a table stores, shared by the value conversions and the filter: its trimming, and
// the one reading of the values stored as text. Field texts lose the characters of code 32 or
// less at both ends (blanks, NUL and control bytes); bytes of 128 and above stay. Values are
// read as the file stores them, whatever the user's locale: numbers with "." as their
// decimal point, dates as yyyymmdd, logicals as one letter.
#include <optional>
#include <string>
#include <string_view>

#include "platform/rtl/DateTime.h"

namespace dbf::detail {

inline void TrimRange(const unsigned char*& begin, const unsigned char*& end) {
    while (begin < end && *begin <= 32) ++begin;
    while (end > begin && end[-1] <= 32) --end;
}

// A text field's bytes as its text takes them: up to the first NUL, trimmed.
inline void StoredTextRange(const unsigned char*& begin, const unsigned char*& end) {
    const unsigned char* nul = begin;
    while (nul < end && *nul != 0) ++nul;
    end = nul;
    TrimRange(begin, end);
}

inline std::string Trim(const std::string& text) {
    auto begin = reinterpret_cast<const unsigned char*>(text.data());
    auto end = begin + text.size();
    TrimRange(begin, end);
    return std::string(reinterpret_cast<const char*>(begin), std::size_t(end - begin));
}

// A stored number, trimmed: an optional sign, digits with at most one ".", an optional
// exponent; nothing else.
std::optional<double> StoredNumber(std::string_view text);

// A stored date: its first eight characters (blanks for those missing) as year, month and day
// in 4, 2 and 2 of them, each part digits with blanks before or after; a year of one or two
// digits lies in the current century. Nothing for any other text or a day the calendar does
// not have.
std::optional<TDateTime> StoredDate(std::string_view text);

// A stored logical: "T", "Y" and "S" are true, "F" and "N" false, any other byte no value.
std::optional<bool> StoredLogical(unsigned char letter);

}  // namespace dbf::detail
