#pragma once
// Number <-> text conversions under FormatSettings().DecimalSeparator.
#include <string>

namespace rtl {

// General format with `precision` significant digits: fixed notation when the rounded value
// has at most `precision` digits before the separator and a magnitude of at least 0.0001
// (or is zero), otherwise mantissa, "E", exponent without "+" or leading zeros; trailing
// zeros and a bare separator dropped. FloatToStr uses 15 digits (12.5, 1E20, 1E-5); the
// landscape labels use 8 (0, 1, 1024.5, 1E-7, 1.5E9).
std::string FormatGeneral(long double value, int precision);
inline std::string FloatToStr(long double value) { return FormatGeneral(value, 15); }

// Fixed notation with exactly `decimals` digits after the separator (none and no separator for
// 0), a leading "-" for negative values, rounded half away from zero. A negative value that
// rounds to zero is written without the sign ("0.00", not "-0.00").
std::string FormatFixed(long double value, int decimals);

// Fixed notation with exactly `decimals` digits after the separator, from the value first
// rounded to `significant` significant digits, then to the decimals with ties (in those
// digits) away from zero; no "-" on a result of zero. A value whose integer part needs more
// than `significant` digits, or that is not finite, takes the general format with that many
// digits. The float edit shows its values so, with 18 digits: every digit it shows is one
// that an 80-bit value really holds.
std::string FormatFixedSignificant(long double value, int decimals, int significant);

// Display patterns of the form "0", "0.00", "0.00000": fixed notation with as many decimals
// as the pattern has zeros after its ".", using the locale's separator.
std::string FormatFloatPattern(const std::string& pattern, long double value);

// Reads optional sign, digits with at most one separator (the locale's), optional exponent;
// blanks before or after are not allowed. Returns false for anything else.
bool TryStrToFloat(const std::string& text, long double& value);
bool TryStrToFloat(const std::string& text, double& value);
// The same with `separator` in place of the locale's, for text written in a fixed form.
bool TryStrToFloat(const std::string& text, double& value, char separator);
// The same with blanks allowed before and after the number.
bool TryStrToFloatTrimmed(const std::string& text, long double& value);

}  // namespace rtl
