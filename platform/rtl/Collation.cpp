#include "platform/rtl/Collation.h"

#include <algorithm>

#include "platform/rtl/Exceptions.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace rtl {
namespace detail {

namespace {

constexpr char kSectionEnd = 1;

// A key's sections hold no trailing weights of 2 or less: "no accent" and "no case" at the
// end of a text must not make it longer than the same text without them.
char* TrimmedSection(char* sectionStart, char* out) {
    while (out > sectionStart && static_cast<unsigned char>(out[-1]) <= 2) --out;
    return out;
}

}  // namespace

void AppendTableSortKey(const TCollationTable& table, std::string_view text, std::string& key) {
    // Primary, accent and case weights: at most two of each per byte; a punctuation mark's
    // four bytes; five section ends.
    const std::size_t start = key.size();
    key.resize(start + 10 * text.size() + 5);
    char* const begin = key.data() + start;
    char* out = begin;
    auto entryOf = [&](char c) -> const TCollationEntry& {
        return table.Bytes[static_cast<unsigned char>(c)];
    };
    for (char c : text) {
        const TCollationEntry& e = entryOf(c);
        for (int k = 0; k < e.Count; ++k) *out++ = static_cast<char>(e.Primary[k]);
    }
    *out++ = kSectionEnd;
    char* section = out;
    for (char c : text) {
        const TCollationEntry& e = entryOf(c);
        for (int k = 0; k < e.Count; ++k) *out++ = static_cast<char>(e.Diacritic[k]);
    }
    out = TrimmedSection(section, out);
    *out++ = kSectionEnd;
    section = out;
    for (char c : text) {
        const TCollationEntry& e = entryOf(c);
        for (int k = 0; k < e.Count; ++k) *out++ = static_cast<char>(e.Case[k]);
    }
    out = TrimmedSection(section, out);
    *out++ = kSectionEnd;
    *out++ = kSectionEnd;
    // A punctuation mark is placed by the primary weights before it: the later it comes,
    // the lower its place, so "ab-" sorts before "a-b".
    unsigned primaries = 0;
    for (char c : text) {
        const TCollationEntry& e = entryOf(c);
        if (e.Special[0] != 0) {
            const auto place = static_cast<unsigned short>(0xFFFFu - primaries);
            *out++ = static_cast<char>(place >> 8);
            *out++ = static_cast<char>(place & 0xFF);
            *out++ = static_cast<char>(e.Special[0]);
            *out++ = static_cast<char>(e.Special[1]);
        }
        primaries += e.Count;
    }
    *out++ = 0;
    key.resize(static_cast<std::size_t>(out - key.data()));
}

std::string SystemSortKey(const TCollationTable& table, std::string_view tableKey) {
    std::string system;
    const std::size_t primaryEnd = std::min(tableKey.find(kSectionEnd), tableKey.size());
    for (std::size_t i = 0; i < primaryEnd; ++i) {
        const auto rank = static_cast<unsigned char>(tableKey[i]);
        if (rank < 2 || rank - 2u >= table.PrimaryCount)
            throw EConvertError("not a key of the collation table");
        system += static_cast<char>(table.SystemPrimary[rank - 2][0]);
        system += static_cast<char>(table.SystemPrimary[rank - 2][1]);
    }
    system += tableKey.substr(primaryEnd);
    return system;
}

}  // namespace detail

#ifdef _WIN32

void AppendSortKey(std::string_view text, std::string& key) {
    constexpr DWORD kFlags = LCMAP_SORTKEY | NORM_IGNORECASE;
    if (text.empty()) {
        // A length of 0 is refused; the empty C string is the same text.
        char buffer[16];
        const int n = LCMapStringA(LOCALE_USER_DEFAULT, kFlags, "", -1, buffer, sizeof buffer);
        key.append(buffer, static_cast<std::size_t>(std::max(n, 0)));
        return;
    }
    const int length = static_cast<int>(text.size());
    const std::size_t start = key.size();
    key.resize(start + 12 * text.size() + 32);
    int n = LCMapStringA(LOCALE_USER_DEFAULT, kFlags, text.data(), length, key.data() + start,
                         static_cast<int>(key.size() - start));
    if (n == 0 && GetLastError() == ERROR_INSUFFICIENT_BUFFER) {
        n = LCMapStringA(LOCALE_USER_DEFAULT, kFlags, text.data(), length, nullptr, 0);
        key.resize(start + static_cast<std::size_t>(std::max(n, 0)));
        n = LCMapStringA(LOCALE_USER_DEFAULT, kFlags, text.data(), length, key.data() + start, n);
    }
    key.resize(start + static_cast<std::size_t>(std::max(n, 0)));
}

int AnsiCompareText(std::string_view a, std::string_view b) {
    return CompareStringA(LOCALE_USER_DEFAULT, NORM_IGNORECASE, a.data(),
                          static_cast<int>(a.size()), b.data(), static_cast<int>(b.size())) -
           CSTR_EQUAL;
}

#else

void AppendSortKey(std::string_view text, std::string& key) {
    detail::AppendTableSortKey(detail::kCollationTable, text, key);
}

int AnsiCompareText(std::string_view a, std::string_view b) {
    std::string keyA, keyB;
    AppendSortKey(a, keyA);
    AppendSortKey(b, keyB);
    const int order = keyA.compare(keyB);
    return (order > 0) - (order < 0);
}

#endif

}  // namespace rtl
