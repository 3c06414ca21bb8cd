#pragma once
// Trimming shared by the value conversions and the filter: field texts lose the characters of
// code 32 or less at both ends (blanks, NUL and control bytes); bytes of 128 and above stay.
#include <string>

namespace dbf::detail {

inline void TrimRange(const unsigned char*& begin, const unsigned char*& end) {
    while (begin < end && *begin <= 32) ++begin;
    while (end > begin && end[-1] <= 32) --end;
}

inline std::string Trim(const std::string& text) {
    auto begin = reinterpret_cast<const unsigned char*>(text.data());
    auto end = begin + text.size();
    TrimRange(begin, end);
    return std::string(reinterpret_cast<const char*>(begin), std::size_t(end - begin));
}

}  // namespace dbf::detail
