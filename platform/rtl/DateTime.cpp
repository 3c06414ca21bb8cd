#include "platform/rtl/DateTime.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <ctime>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FormatSettings.h"

namespace rtl {
namespace {

// Day 1 is 1 January 0001 of the proleptic Gregorian calendar; 30 December 1899 is day 693594,
// the zero of date-time values.
constexpr long kDayOfZero = 693594;

bool IsLeapYear(int year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

// The month must be 1 to 12, since it indexes the table unchecked.
int DaysInMonth(int year, int month) {
    static const int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeapYear(year) ? 29 : days[month - 1];
}

// Adds the days of the full years before, their leap days, the full months and the day. For 30
// December 1899: 1898 * 365 + 474 - 18 + 4 = 693230, plus 334 and 30, gives 693594.
long DayNumber(int year, int month, int day) {
    const long y = year - 1;
    long n = y * 365 + y / 4 - y / 100 + y / 400;
    for (int m = 1; m < month; ++m) n += DaysInMonth(year, m);
    return n + day;
}

enum class TDateOrder { DMY, MDY, YMD };

TDateOrder DateOrder(const std::string& format) {
    for (char c : format) {
        switch (std::tolower(static_cast<unsigned char>(c))) {
        case 'd': return TDateOrder::DMY;
        case 'm': return TDateOrder::MDY;
        case 'y': return TDateOrder::YMD;
        default: break;
        }
    }
    return TDateOrder::DMY;
}

void SkipBlanks(const std::string& text, std::size_t& i) {
    while (i < text.size() && text[i] == ' ') ++i;
}

// Up to four digits after optional blanks; returns how many were read (0 for none).
int ScanNumber(const std::string& text, std::size_t& i, int& number) {
    SkipBlanks(text, i);
    int count = 0;
    number = 0;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
        // A fifth digit makes the number fail like a missing one, which also keeps the value
        // within 9999.
        if (++count > 4) return 0;
        number = number * 10 + (text[i++] - '0');
    }
    return count;
}

std::string Padded(int value, int width) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%0*d", width, value);
    return buffer;
}

}  // namespace

bool TryEncodeDate(int year, int month, int day, TDateTime& date) {
    // The month is checked before DaysInMonth uses it as an index. On failure the date is left as
    // it was.
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 ||
        day > DaysInMonth(year, month))
        return false;
    date = static_cast<TDateTime>(DayNumber(year, month, day) - kDayOfZero);
    return true;
}

TDateTime EncodeDate(int year, int month, int day) {
    TDateTime date;
    if (!TryEncodeDate(year, month, day, date))
        throw EConvertError("Invalid argument to date encode");
    return date;
}

void DecodeDate(TDateTime date, int& year, int& month, int& day) {
    year = month = day = 0;
    // The whole days count; a negative value's fraction is still a time of that day.
    if (!std::isfinite(date)) return;
    // Truncation goes toward zero, so -1.25 is day -1, 29 December 1899. The range is tested on
    // the double, before the cast to long, which could not hold a huge value.
    const double whole = std::trunc(date) + kDayOfZero;
    if (whole < 1 || whole > DayNumber(9999, 12, 31)) return;  // no year 1 to 9999: all zero
    long n = static_cast<long>(whole) - 1;                     // days since 1 January 0001
    const long cycles400 = n / 146097;
    n %= 146097;
    // 31 December 400 has n = 146096, which divides to 4 centuries; capped at 3 it leaves 36524,
    // then 24 four-year cycles and 1460 days, where 4 years are capped at 3 again. The result is
    // year 300 + 96 + 3 + 1 = 400 with n = 365.
    long cycles100 = n / 36524;
    if (cycles100 == 4) cycles100 = 3;  // the last day of a 400-year cycle
    n -= cycles100 * 36524;
    const long cycles4 = n / 1461;
    n %= 1461;
    long years = n / 365;
    if (years == 4) years = 3;  // the last day of a leap year
    n -= years * 365;
    year = static_cast<int>(cycles400 * 400 + cycles100 * 100 + cycles4 * 4 + years + 1);
    // n is now the zero-based day of the year: 59 in a leap year loses 31 for January and stops at
    // 28, which is 29 February.
    month = 1;
    while (n >= DaysInMonth(year, month)) n -= DaysInMonth(year, month++);
    day = static_cast<int>(n) + 1;
}

int CurrentCentury() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
#ifdef _WIN32
    localtime_s(&local, &now);
#else
    localtime_r(&now, &local);
#endif
    return (local.tm_year + 1900) / 100 * 100;
}

bool TryStrToDate(const std::string& text, TDateTime& date) {
    const char separator = FormatSettings().DateSeparator;
    std::size_t i = 0;
    int parts[3];
    int digits[3];
    for (int k = 0; k < 3; ++k) {
        if (k > 0) {
            SkipBlanks(text, i);
            if (i >= text.size() || text[i] != separator) return false;
            ++i;
        }
        digits[k] = ScanNumber(text, i, parts[k]);
        if (digits[k] == 0) return false;
    }
    SkipBlanks(text, i);
    if (i != text.size()) return false;

    int year, month, day, yearDigits;
    switch (DateOrder(FormatSettings().ShortDateFormat)) {
    case TDateOrder::MDY:
        month = parts[0];
        day = parts[1];
        year = parts[2];
        yearDigits = digits[2];
        break;
    case TDateOrder::YMD:
        year = parts[0];
        month = parts[1];
        day = parts[2];
        yearDigits = digits[0];
        break;
    default:
        day = parts[0];
        month = parts[1];
        year = parts[2];
        yearDigits = digits[2];
        break;
    }
    // A year of one or two digits is taken to be in the current century; "0099" is the year 99.
    if (yearDigits <= 2) year += CurrentCentury();
    return TryEncodeDate(year, month, day, date);
}

TDateTime StrToDate(const std::string& text) {
    TDateTime date;
    if (!TryStrToDate(text, date)) throw EConvertError("'" + text + "' is not a valid date");
    return date;
}

std::string DateToStr(TDateTime date) {
    int year, month, day;
    DecodeDate(date, year, month, day);
    const std::string& format = FormatSettings().ShortDateFormat;
    std::string text;
    for (std::size_t i = 0; i < format.size();) {
        const char c = format[i];
        const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (c == '"' || c == '\'') {  // quoted literal text
            // Without a closing quote the rest of the format is literal, and i ends past its size,
            // which stops the loop.
            const auto close = format.find(c, i + 1);
            const auto end = close == std::string::npos ? format.size() : close;
            text.append(format, i + 1, end - i - 1);
            i = end + 1;
            continue;
        }
        if (lower == 'd' || lower == 'm' || lower == 'y') {
            // The run's length picks the width: day 5 is "5" for d and "05" for dd or longer; a
            // year has two digits for y or yy, otherwise four.
            std::size_t run = 1;
            while (i + run < format.size() &&
                   std::tolower(static_cast<unsigned char>(format[i + run])) == lower)
                ++run;
            i += run;
            if (lower == 'y')
                text += run <= 2 ? Padded(year % 100, 2) : Padded(year, 4);
            else
                text += Padded(lower == 'd' ? day : month, run >= 2 ? 2 : 1);
            continue;
        }
        text += c == '/' ? FormatSettings().DateSeparator : c;
        ++i;
    }
    return text;
}

std::string FormatYYYYMMDD(TDateTime date) {
    int year, month, day;
    // A value that DecodeDate cannot place gives "00000000".
    DecodeDate(date, year, month, day);
    return Padded(year, 4) + Padded(month, 2) + Padded(day, 2);
}

}  // namespace rtl
