#pragma once
// Date-time values count days from 30 December 1899 (day 0); the fraction is the time of day.
#include <string>

using TDateTime = double;

namespace rtl {

bool TryEncodeDate(int year, int month, int day, TDateTime& date);
TDateTime EncodeDate(int year, int month, int day);  // EConvertError when invalid
void DecodeDate(TDateTime date, int& year, int& month, int& day);
// The first year of the current century (2000 in the years 2000 to 2099), where a year
// written with one or two digits lies.
int CurrentCentury();

// Parses a date in the order that FormatSettings().ShortDateFormat gives (d, m, y letters in
// any case), with FormatSettings().DateSeparator between the parts. Raises EConvertError
// "'%s' is not a valid date" with the text when it is not a valid date. Blanks may stand
// before a part and at the end; a year of one or two digits lies in the current century.
TDateTime StrToDate(const std::string& text);
bool TryStrToDate(const std::string& text, TDateTime& date);

// The date in the short date format with the locale's date separator.
std::string DateToStr(TDateTime date);
// "yyyymmdd", each part padded with leading zeros.
std::string FormatYYYYMMDD(TDateTime date);

}  // namespace rtl
