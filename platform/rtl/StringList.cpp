#include "platform/rtl/StringList.h"

#include <algorithm>

#ifdef _WIN32
#include <windows.h>
#endif

std::size_t TStringList::Add(const std::string& text) {
    const auto place = std::lower_bound(items_.begin(), items_.end(), text,
                                        [](const std::string& held, const std::string& t) {
                                            return rtl::AnsiCompareText(held, t) < 0;
                                        });
    if (place != items_.end() && rtl::AnsiCompareText(*place, text) == 0)
        return static_cast<std::size_t>(place - items_.begin());
    const auto index = place - items_.begin();
    items_.insert(place, text);
    return static_cast<std::size_t>(index);
}

namespace rtl {

#ifdef _WIN32

int AnsiCompareText(const std::string& a, const std::string& b) {
    return CompareStringA(LOCALE_USER_DEFAULT, NORM_IGNORECASE, a.data(),
                          static_cast<int>(a.size()), b.data(), static_cast<int>(b.size())) -
           CSTR_EQUAL;
}

#else

namespace {

// Lower case of a Windows-1252 letter: ASCII, the Latin-1 letters and the four others
// that the code page holds in both cases.
unsigned char FoldCase(unsigned char c) {
    if (c >= 'A' && c <= 'Z') return static_cast<unsigned char>(c + 0x20);
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return static_cast<unsigned char>(c + 0x20);
    switch (c) {
    case 0x8A: return 0x9A;  // S caron
    case 0x8C: return 0x9C;  // OE
    case 0x8E: return 0x9E;  // Z caron
    case 0x9F: return 0xFF;  // Y diaeresis
    default: return c;
    }
}

}  // namespace

int AnsiCompareText(const std::string& a, const std::string& b) {
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const int x = FoldCase(static_cast<unsigned char>(a[i]));
        const int y = FoldCase(static_cast<unsigned char>(b[i]));
        if (x != y) return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

#endif

}  // namespace rtl
