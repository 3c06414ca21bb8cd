#pragma once
// The text form of the float edit's numbers, under the locale's decimal separator.
#include <string>

namespace floatedit::detail {

// Fixed point with exactly `digits` decimals (none and no separator for 0), from the value
// rounded to 18 significant digits; ties away from zero; no "-" on a result of zero. A value
// whose integer part needs more than 18 digits, or that is not finite, takes the general
// format.
std::string NumberText(long double value, int digits);

// Optional spaces, optional sign, digits with at most one separator (one digit at least),
// optional exponent, optional spaces, and nothing else.
bool ReadNumber(const std::string& text, long double& value);

}  // namespace floatedit::detail
