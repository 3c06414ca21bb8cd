#pragma once
// The text form of the float edit's numbers, under the locale's decimal separator.
#include <string>

#include "platform/rtl/NumberText.h"

namespace floatedit::detail {

constexpr int kSignificantDigits = 18;

// Fixed point with exactly `digits` decimals (none and no separator for 0), from the value
// rounded to 18 significant digits; ties away from zero; no "-" on a result of zero. A value
// whose integer part needs more than 18 digits, or that is not finite, takes the general
// format.
inline std::string NumberText(long double value, int digits) {
    return rtl::FormatFixedSignificant(value, digits, kSignificantDigits);
}

// Optional spaces, optional sign, digits with at most one separator (one digit at least),
// optional exponent, optional spaces, and nothing else.
inline bool ReadNumber(const std::string& text, long double& value) {
    return rtl::TryStrToFloatTrimmed(text, value);
}

}  // namespace floatedit::detail
