#include "platform/rtl/NumberText.h"

#include <cerrno>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "platform/rtl/FormatSettings.h"

namespace rtl {
namespace {

// Digits of a value rounded to `precision` significant digits, and the power of ten of the
// first one. printf does the rounding on the exact binary value, so carries such as
// 9.99999999 -> 10 come out with the right exponent.
struct TDecimal {
    std::string Digits;  // no leading or trailing zeros, at least one digit
    int Exponent = 0;    // value = d1.d2d3... * 10^exponent
};

TDecimal Printed(long double magnitude, int significant) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*Le", significant - 1, magnitude);
    TDecimal d;
    const char* p = buffer;
    for (; *p && *p != 'e' && *p != 'E'; ++p)
        if (*p >= '0' && *p <= '9') d.Digits += *p;
    if (*p) d.Exponent = std::atoi(p + 1);
    return d;
}

// True when the magnitude lies exactly halfway between two multiples of 10^-decimals. For
// decimals >= 0 it then times 2^(decimals+1) is an odd integer (and its decimal expansion ends
// one place further). For decimals < 0 (rounding to tens, hundreds, ...) it is an integer whose
// remainder by that power of ten is half of it; below 2^64 all of this is exact.
bool IsTie(long double magnitude, int decimals) {
    if (magnitude >= 0x1p64L) return false;
    if (decimals < 0) {
        if (std::floor(magnitude) != magnitude) return false;
        long double unit = 1;
        for (int i = decimals; i < 0; ++i) {
            unit *= 10;
            if (unit > magnitude * 2) return false;
        }
        return std::fmod(magnitude, unit) == unit / 2;
    }
    const long double scaled = std::ldexp(magnitude, decimals + 1);
    return std::floor(scaled) == scaled && std::fmod(scaled, 2.0L) == 1.0L;
}

void IncrementLastDigit(std::string& text, std::size_t firstDigit);

TDecimal ToDecimal(long double magnitude, int precision) {
    // One digit more than asked for is exact when the value is a tie, which printf would round
    // to even; ties are rounded away from zero here, as in the fixed format.
    TDecimal d = Printed(magnitude, precision + 1);
    if (d.Digits.back() == '5' && IsTie(magnitude, precision - 1 - d.Exponent)) {
        d.Digits.pop_back();
        IncrementLastDigit(d.Digits, 0);
        if (d.Digits.size() > static_cast<std::size_t>(precision)) {  // 9.5 -> 10
            d.Digits.pop_back();
            ++d.Exponent;
        }
    } else {
        d = Printed(magnitude, precision);
    }
    while (d.Digits.size() > 1 && d.Digits.back() == '0') d.Digits.pop_back();
    return d;
}

std::string NonFinite(long double value) {
    if (std::isnan(value)) return "NAN";
    return value < 0 ? "-INF" : "INF";
}

// Adds one unit in the last place of a text of digits with an optional separator.
void IncrementLastDigit(std::string& text, std::size_t firstDigit) {
    for (std::size_t i = text.size(); i-- > firstDigit;) {
        if (text[i] < '0' || text[i] > '9') continue;
        if (text[i] != '9') {
            ++text[i];
            return;
        }
        text[i] = '0';
    }
    text.insert(text.begin() + static_cast<std::ptrdiff_t>(firstDigit), '1');
}

}  // namespace

std::string FormatGeneral(long double value, int precision) {
    if (!std::isfinite(value)) return NonFinite(value);
    if (precision < 1) precision = 1;
    if (precision > 18) precision = 18;
    if (value == 0) return "0";

    const TDecimal d = ToDecimal(std::fabs(value), precision);
    const char separator = FormatSettings().DecimalSeparator;
    std::string text = value < 0 ? "-" : "";
    if (d.Exponent >= precision || d.Exponent < -4) {
        text += d.Digits[0];
        if (d.Digits.size() > 1) {
            text += separator;
            text.append(d.Digits, 1);
        }
        text += 'E';
        text += std::to_string(d.Exponent);
    } else if (d.Exponent < 0) {
        text += '0';
        text += separator;
        text.append(static_cast<std::size_t>(-d.Exponent - 1), '0');
        text += d.Digits;
    } else {
        const auto whole = static_cast<std::size_t>(d.Exponent) + 1;
        if (d.Digits.size() <= whole) {
            text += d.Digits;
            text.append(whole - d.Digits.size(), '0');
        } else {
            text.append(d.Digits, 0, whole);
            text += separator;
            text.append(d.Digits, whole);
        }
    }
    return text;
}

std::string FormatFixed(long double value, int decimals) {
    if (!std::isfinite(value)) return NonFinite(value);
    if (decimals < 0) decimals = 0;

    const long double magnitude = std::fabs(value);
    char stack[128];
    std::string text;
    // printf rounds an exact tie to even; ties are rounded away from zero here instead.
    const bool tie = IsTie(magnitude, decimals);
    const int printed = tie ? decimals + 1 : decimals;
    int length = std::snprintf(stack, sizeof stack, "%.*Lf", printed, magnitude);
    if (length < 0) return "0";
    if (static_cast<std::size_t>(length) < sizeof stack) {
        text.assign(stack, static_cast<std::size_t>(length));
    } else {
        text.resize(static_cast<std::size_t>(length) + 1);
        std::snprintf(text.data(), text.size(), "%.*Lf", printed, magnitude);
        text.resize(static_cast<std::size_t>(length));
    }
    if (tie) {
        text.pop_back();  // the 5
        if (decimals == 0 && !text.empty() && (text.back() < '0' || text.back() > '9'))
            text.pop_back();
        IncrementLastDigit(text, 0);
    }
    // The C library's point is the C locale's one; use ours.
    for (char& c : text)
        if (c < '0' || c > '9') c = FormatSettings().DecimalSeparator;
    // A negative value that rounds to zero is written without its sign: "-0.00" would say
    // that a zero is below zero.
    const bool allZero =
        text.find_first_not_of(std::string("0") + FormatSettings().DecimalSeparator) ==
        std::string::npos;
    if (value < 0 && !allZero) text.insert(text.begin(), '-');
    return text;
}

std::string FormatFixedSignificant(long double value, int decimals, int significant) {
    if (!std::isfinite(value)) return FormatGeneral(value, significant);
    if (decimals < 0) decimals = 0;
    const TDecimal d = Printed(std::fabs(value), significant);  // d.Digits has `significant` digits
    if (d.Exponent >= significant) return FormatGeneral(value, significant);

    // The digits as whole and fraction, then cut at the decimals, rounding half up in them.
    std::string text;
    std::size_t wholeDigits;
    if (d.Exponent >= 0) {
        wholeDigits = static_cast<std::size_t>(d.Exponent) + 1;
        text = d.Digits;
    } else {
        wholeDigits = 1;
        text = std::string(static_cast<std::size_t>(-d.Exponent), '0') + d.Digits;
    }
    const std::size_t keep = wholeDigits + static_cast<std::size_t>(decimals);
    if (text.size() > keep) {
        const bool up = text[keep] >= '5';
        text.resize(keep);
        if (up) {
            IncrementLastDigit(text, 0);
            if (text.size() > keep) ++wholeDigits;  // 9.99 -> 10.0
        }
    } else {
        text.append(keep - text.size(), '0');
    }
    const bool zero = text.find_first_not_of('0') == std::string::npos;
    if (decimals > 0)
        text.insert(text.begin() + static_cast<std::ptrdiff_t>(wholeDigits),
                    FormatSettings().DecimalSeparator);
    if (value < 0 && !zero) text.insert(text.begin(), '-');
    return text;
}

std::string FormatFloatPattern(const std::string& pattern, long double value) {
    int decimals = 0;
    const auto point = pattern.find('.');
    if (point != std::string::npos)
        for (std::size_t i = point + 1;
             i < pattern.size() && (pattern[i] == '0' || pattern[i] == '#'); ++i)
            ++decimals;
    return FormatFixed(value, decimals);
}

namespace {

bool ReadFloat(const std::string& text, long double& value, char separator) {
    // Checked here rather than left to strtold, which would also take blanks, hexadecimal
    // forms, "inf" and "nan", and the C locale's point instead of ours.
    std::string c;
    c.reserve(text.size());
    std::size_t i = 0;
    const std::size_t n = text.size();
    if (i < n && (text[i] == '+' || text[i] == '-')) c += text[i++];
    std::size_t mantissaDigits = 0;
    bool seenSeparator = false;
    for (; i < n; ++i) {
        const char ch = text[i];
        if (ch >= '0' && ch <= '9') {
            c += ch;
            ++mantissaDigits;
        } else if (ch == separator && !seenSeparator) {
            seenSeparator = true;
            c += *std::localeconv()->decimal_point;
        } else {
            break;
        }
    }
    if (mantissaDigits == 0) return false;
    if (i < n && (text[i] == 'e' || text[i] == 'E')) {
        c += 'e';
        ++i;
        if (i < n && (text[i] == '+' || text[i] == '-')) c += text[i++];
        std::size_t exponentDigits = 0;
        for (; i < n && text[i] >= '0' && text[i] <= '9'; ++i, ++exponentDigits) c += text[i];
        if (exponentDigits == 0) return false;
    }
    if (i != n) return false;

    errno = 0;
    char* end = nullptr;
    const long double parsed = std::strtold(c.c_str(), &end);
    if (end != c.c_str() + c.size()) return false;
    if (errno == ERANGE && std::isinf(parsed)) return false;
    value = parsed;
    return true;
}

bool InDoubleRange(long double parsed, double& value) {
    if (std::fabs(parsed) > std::numeric_limits<double>::max()) return false;
    value = static_cast<double>(parsed);
    return true;
}

}  // namespace

bool TryStrToFloat(const std::string& text, long double& value) {
    return ReadFloat(text, value, FormatSettings().DecimalSeparator);
}

bool TryStrToFloatTrimmed(const std::string& text, long double& value) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string::npos) return false;
    const auto last = text.find_last_not_of(' ');
    return TryStrToFloat(text.substr(first, last - first + 1), value);
}

bool TryStrToFloat(const std::string& text, double& value) {
    long double parsed;
    return TryStrToFloat(text, parsed) && InDoubleRange(parsed, value);
}

bool TryStrToFloat(const std::string& text, double& value, char separator) {
    long double parsed;
    return ReadFloat(text, parsed, separator) && InDoubleRange(parsed, value);
}

}  // namespace rtl
