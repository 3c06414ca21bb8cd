/*
 * Converts between numbers and their text in the locale's decimal separator, which both directions
 * look up at the time of the call. NumberText works on decimal digits: it has the value printed to
 * 18 significant digits, splits them at the decimal point and rounds the fraction as a string,
 * carrying with Increment. ReadNumber checks the shape of the text itself and leaves the
 * conversion to the runtime library.
 */
#include "floatedit/NumberText.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/NumberText.h"

namespace floatedit::detail {
namespace {

constexpr int kSignificantDigits = 18;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Adds one to a string of digits; returns false when it overflows ("99" -> "00").
bool Increment(std::string& digits) {
    // An empty string returns false at once. NumberText relies on this: with no decimals the carry
    // passes straight to the whole part.
    for (auto i = digits.size(); i-- > 0;) {
        if (digits[i] != '9') {
            ++digits[i];
            return true;
        }
        digits[i] = '0';
    }
    return false;
}

}  // namespace

// With one digit, 9.96 splits into whole "9" and fraction "96" plus zeros. The 6 rounds up, "9"
// overflows to "0" in both parts, and the inserted 1 gives "10.0". digits must not be negative, as
// it is cast to an unsigned count.
std::string NumberText(long double value, int digits) {
    if (!std::isfinite(value)) return rtl::FormatGeneral(value, kSignificantDigits);
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*Le", kSignificantDigits - 1, std::fabs(value));
    std::string mantissa;
    const char* p = buffer;
    // Taking digits alone skips the decimal point, whichever character the C locale prints for it.
    for (; *p && *p != 'e' && *p != 'E'; ++p)
        if (IsDigit(*p)) mantissa += *p;
    const int exponent = *p ? std::atoi(p + 1) : 0;  // value = d.ddd * 10^exponent
    // The mantissa has 18 digits, so 17 is the largest exponent that still fills the whole part.
    // The exponent is read after rounding, so a value that rounds up to 10^18 also leaves here.
    if (exponent >= kSignificantDigits) return rtl::FormatGeneral(value, kSignificantDigits);

    std::string whole, fraction;
    if (exponent >= 0) {
        whole = mantissa.substr(0, static_cast<std::size_t>(exponent) + 1);
        fraction = mantissa.substr(static_cast<std::size_t>(exponent) + 1);
    } else {
        whole = "0";
        // 0.00123 has exponent -3, so two zeros go before the digits 123.
        fraction = std::string(static_cast<std::size_t>(-exponent - 1), '0') + mantissa;
    }
    const auto decimals = static_cast<std::size_t>(digits);
    if (fraction.size() > decimals) {
        const bool up = fraction[decimals] >= '5';
        fraction.resize(decimals);
        if (up && !Increment(fraction) && !Increment(whole)) whole.insert(whole.begin(), '1');
    } else {
        fraction.append(decimals - fraction.size(), '0');
    }

    // Tested after rounding, so -0.04 with one digit gives "0.0" without a minus.
    const bool zero = whole.find_first_not_of('0') == std::string::npos &&
                      fraction.find_first_not_of('0') == std::string::npos;
    std::string text = value < 0 && !zero ? "-" : "";
    text += whole;
    if (decimals > 0) {
        text += FormatSettings().DecimalSeparator;
        text += fraction;
    }
    return text;
}

// Leaves value unwritten when the shape is wrong. "5." and ".5" pass, a lone sign does not, and in
// "1.2.3" the scan stops at the second separator, short of the end.
bool ReadNumber(const std::string& text, long double& value) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string::npos) return false;
    const auto last = text.find_last_not_of(' ');
    const std::string core = text.substr(first, last - first + 1);

    const char separator = FormatSettings().DecimalSeparator;
    std::size_t i = 0;
    if (core[i] == '+' || core[i] == '-') ++i;
    int mantissaDigits = 0;
    bool seenSeparator = false;
    for (; i < core.size(); ++i) {
        if (IsDigit(core[i]))
            ++mantissaDigits;
        else if (core[i] == separator && !seenSeparator)
            seenSeparator = true;
        else
            break;
    }
    if (mantissaDigits == 0) return false;
    if (i < core.size() && (core[i] == 'e' || core[i] == 'E')) {
        ++i;
        if (i < core.size() && (core[i] == '+' || core[i] == '-')) ++i;
        int exponentDigits = 0;
        for (; i < core.size() && IsDigit(core[i]); ++i) ++exponentDigits;
        if (exponentDigits == 0) return false;
    }
    if (i != core.size()) return false;
    return rtl::TryStrToFloat(core, value);
}

}  // namespace floatedit::detail
