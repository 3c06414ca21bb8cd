/*
 * Checks the conversions between calendar dates, TDateTime values and text. Encoding is tested
 * first against fixed day numbers, and the decoding test then uses the encoder as its calendar, so
 * a fault in the encoder can show up in both. The parsing and formatting tests work through the
 * global FormatSettings, so they take a KeepFormatSettings guard before changing it. Their tables
 * set the format and separator again for each row, because the conversions read the settings in
 * force when they are called.
 */
#include <gtest/gtest.h>

#include <ctime>

#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FormatSettings.h"
#include "tests/support/Raises.h"

namespace {

using testsupport::Raises;

struct Ymd {
    int year, month, day;
};

// The value counts days from 30 December 1899, with earlier dates negative. For example, 29
// February 2000 is 36526 for 1 January plus 31 plus 28, which gives 36585.
TEST(EncodeDate, DaysFromTheZeroDate) {
    const struct {
        Ymd date;
        double value;
    } cases[] = {
        {{1899, 12, 30}, 0},      {{1899, 12, 31}, 1},       {{1900, 1, 1}, 2},
        {{1899, 12, 29}, -1},     {{2000, 1, 1}, 36526},     {{1970, 1, 1}, 25569},
        {{1, 1, 1}, -693593},     {{9999, 12, 31}, 2958465}, {{2000, 2, 29}, 36585},
        {{1600, 2, 29}, -109512},
    };
    for (const auto& c : cases) {
        // The starting value matches no expected result, so a call that returns true without
        // storing a date still fails.
        TDateTime value = -1e9;
        ASSERT_TRUE(rtl::TryEncodeDate(c.date.year, c.date.month, c.date.day, value))
            << c.date.year << '-' << c.date.month << '-' << c.date.day;
        EXPECT_EQ(value, c.value) << c.date.year << '-' << c.date.month << '-' << c.date.day;
    }
}

TEST(EncodeDate, RejectsImpossibleDates) {
    // 1900 is refused because a century year is a leap year only when 400 divides it. Years 0 and
    // 10000 lie just outside the accepted range of 1 to 9999.
    const Ymd invalid[] = {{1900, 2, 29}, {2001, 2, 29}, {2000, 13, 1}, {2000, 0, 1},
                           {2000, 1, 0},  {2000, 4, 31}, {0, 1, 1},     {10000, 1, 1},
                           {-5, 1, 1},    {2000, 1, 32}};
    for (const auto& d : invalid) {
        TDateTime value = 123;
        EXPECT_FALSE(rtl::TryEncodeDate(d.year, d.month, d.day, value))
            << d.year << '-' << d.month << '-' << d.day;
        // A refused date must leave the caller's variable as it was.
        EXPECT_EQ(value, 123);
        EXPECT_THROW(rtl::EncodeDate(d.year, d.month, d.day), EConvertError);
    }
}

TEST(DecodeDate, InvertsEncodeOverTheWholeRange) {
    // Every day from 1 January 0001 to 31 December 9999, in order.
    int expectedYear = 1, expectedMonth = 1, expectedDay = 1;
    for (long n = -693593; n <= 2958465; ++n) {
        int y, m, d;
        rtl::DecodeDate(static_cast<double>(n), y, m, d);
        // ASSERT ends the test at the first wrong day. With EXPECT, one slip could be reported for
        // millions of days.
        ASSERT_EQ(y, expectedYear) << n;
        ASSERT_EQ(m, expectedMonth) << n;
        ASSERT_EQ(d, expectedDay) << n;
        TDateTime back;
        // The encoder decides whether the month has another day; the value it stores in back is
        // not used. After 28 February 1900 it refuses day 29, so the expected date moves to 1
        // March, and after 31 December the month counter passes 12 and the year goes up.
        if (!rtl::TryEncodeDate(expectedYear, expectedMonth, expectedDay + 1, back)) {
            expectedDay = 1;
            if (++expectedMonth > 12) {
                expectedMonth = 1;
                ++expectedYear;
            }
        } else {
            ++expectedDay;
        }
    }
}

TEST(DecodeDate, TimeOfDayAndOutOfRange) {
    int y, m, d;
    rtl::DecodeDate(0.75, y, m, d);  // the afternoon of the zero date
    // Packing the parts into one number lets a single comparison cover them: 1899 * 10000 + 12 *
    // 100 + 30 is 18991230.
    EXPECT_EQ(y * 10000 + m * 100 + d, 18991230);
    rtl::DecodeDate(-1.25, y, m, d);  // a negative value's fraction is its time of day
    // The whole part of -1.25 is -1, which is 29 December. Rounding down to -2 would wrongly give
    // the 28th.
    EXPECT_EQ(y * 10000 + m * 100 + d, 18991229);
    // The first two values are one day beyond either end of the range; the last two are far too
    // large to convert to an integer day number.
    for (double outside : {-693594.0, 2958466.0, 1e300, -1e300}) {
        rtl::DecodeDate(outside, y, m, d);
        EXPECT_EQ(y + m + d, 0) << outside;
    }
}

// Integer division drops the last two digits of the year, so 2024 gives 2000.
int CurrentCentury() {
    const std::time_t now = std::time(nullptr);
    return (std::localtime(&now)->tm_year + 1900) / 100 * 100;
}

struct ParseCase {
    const char* format;
    char separator;
    const char* text;
    // Year 0 can serve as the marker because the encoder accepts no such year.
    Ymd expected;  // year 0: not a valid date
};

TEST(StrToDate, OrderFromTheShortDateFormat) {
    auto guard = rtl::KeepFormatSettings();
    const int century = CurrentCentury();
    // The number of year digits matters: "0099" is the year 99 itself, while "99" and "5" are
    // placed in the current century, giving 2099 and 2005 when that is 2000. The rows also accept
    // spaces around the parts and either case for the month letters.
    const ParseCase cases[] = {
        {"dd/MM/yyyy", '/', "01/02/2000", {2000, 2, 1}},
        {"dd/mm/yyyy", '/', "1/2/2000", {2000, 2, 1}},
        {"dd/mm/yyyy", '.', "01.01.2000", {2000, 1, 1}},
        {"d.M.yyyy", '.', "31.12.1999", {1999, 12, 31}},
        {"M/d/yyyy", '/', "02/01/2000", {2000, 2, 1}},
        {"yyyy-MM-dd", '-', "2000-02-01", {2000, 2, 1}},
        {"dd/mm/yyyy", '/', " 01/ 02/2000 ", {2000, 2, 1}},
        {"dd/mm/yyyy", '/', "01/02/0099", {99, 2, 1}},
        {"dd/mm/yyyy", '/', "01/02/99", {century + 99, 2, 1}},
        {"dd/mm/yyyy", '/', "01/02/5", {century + 5, 2, 1}},
        {"dd/mm/yyyy", '/', "29/02/2000", {2000, 2, 29}},
        {"dd/mm/yyyy", '/', "29/02/1900", {0, 0, 0}},
        {"dd/mm/yyyy", '/', "31/02/2000", {0, 0, 0}},
        {"dd/mm/yyyy", '/', "01/13/2000", {0, 0, 0}},
        {"dd/mm/yyyy", '/', "00/01/2000", {0, 0, 0}},
        {"dd/mm/yyyy", '/', "01/01/0000", {0, 0, 0}},
        {"dd/mm/yyyy", '.', "01/01/2000", {0, 0, 0}},
        {"dd/mm/yyyy", '/', "01/01/2000x", {0, 0, 0}},
        {"dd/mm/yyyy", '/', "01/01", {0, 0, 0}},
        {"dd/mm/yyyy", '/', "01/01/", {0, 0, 0}},
        {"dd/mm/yyyy", '/', "", {0, 0, 0}},
        {"dd/mm/yyyy", '/', "01/01/20000", {0, 0, 0}},
        {"dd/mm/yyyy", '/', "-1/01/2000", {0, 0, 0}},
        {"dd/mm/yyyy", '/', "01//2000", {0, 0, 0}},
        {"dd/mm/yyyy", '/', "01/01/2000/01", {0, 0, 0}},
    };
    for (const auto& c : cases) {
        FormatSettings().ShortDateFormat = c.format;
        FormatSettings().DateSeparator = c.separator;
        // No row expects this value, so it shows whether a failed parse wrote to its output.
        TDateTime value = -7;
        const bool ok = rtl::TryStrToDate(c.text, value);
        EXPECT_EQ(ok, c.expected.year != 0) << '"' << c.text << "\" as " << c.format;
        if (!ok) {
            EXPECT_EQ(value, -7);
            continue;
        }
        int y, m, d;
        rtl::DecodeDate(value, y, m, d);
        EXPECT_EQ(y, c.expected.year) << c.text;
        EXPECT_EQ(m, c.expected.month) << c.text;
        EXPECT_EQ(d, c.expected.day) << c.text;
    }
}

TEST(StrToDate, RaisesNamingTheText) {
    auto guard = rtl::KeepFormatSettings();
    FormatSettings().DateSeparator = '/';
    // Both returned objects are held in named variables so that they last until the test ends.
    // They are destroyed in reverse order, the format override before the guard.
    auto format = rtl::OverrideShortDateFormat("dd/mm/yyyy");
    EXPECT_EQ(rtl::StrToDate("01/01/2000"), 36526);
    EXPECT_TRUE(Raises<EConvertError>([] { (void)rtl::StrToDate("01/13/2000"); },
                                      "'01/13/2000' is not a valid date"));
}

TEST(DateToStr, TokensOfTheShortDateFormat) {
    auto guard = rtl::KeepFormatSettings();
    const TDateTime date = rtl::EncodeDate(2000, 2, 1);
    // The quoted 'de' is copied as it stands, without its d being taken for the day, and "yy"
    // keeps only the last two digits of the year.
    const struct {
        const char* format;
        char separator;
        const char* text;
    } cases[] = {
        {"dd/MM/yyyy", '/', "01/02/2000"}, {"d.M.yyyy", '.', "1.2.2000"},
        {"M/d/yy", '/', "2/1/00"},         {"yyyy-MM-dd", '-', "2000-02-01"},
        {"dd/mm/yyyy", '.', "01.02.2000"},  // "/" stands for the date separator
        {"dd'de'MM", '/', "01de02"},
    };
    for (const auto& c : cases) {
        FormatSettings().ShortDateFormat = c.format;
        FormatSettings().DateSeparator = c.separator;
        EXPECT_EQ(rtl::DateToStr(date), c.text) << c.format;
    }
}

TEST(DateToStr, ReadsBackUnderEachLocale) {
    auto guard = rtl::KeepFormatSettings();
    const struct {
        const char* format;
        char separator;
    } locales[] = {{"dd/MM/yyyy", '/'}, {"d.M.yyyy", '.'}, {"M/d/yyyy", '/'}, {"yyyy-MM-dd", '-'}};
    for (const auto& l : locales) {
        FormatSettings().ShortDateFormat = l.format;
        FormatSettings().DateSeparator = l.separator;
        // The first value is 1 January of year 1. It reads back only if the year is written as
        // "0001", since a bare "1" would be placed in the current century.
        for (TDateTime date : {-693593.0, 0.0, 36526.0, 2958465.0, 45000.0}) {
            EXPECT_EQ(rtl::StrToDate(rtl::DateToStr(date)), date)
                << l.format << ' ' << rtl::DateToStr(date);
        }
    }
}

TEST(FormatYYYYMMDD, PaddedParts) {
    EXPECT_EQ(rtl::FormatYYYYMMDD(rtl::EncodeDate(2000, 1, 1)), "20000101");
    EXPECT_EQ(rtl::FormatYYYYMMDD(rtl::EncodeDate(1, 2, 3)), "00010203");
    EXPECT_EQ(rtl::FormatYYYYMMDD(rtl::EncodeDate(9999, 12, 31) + 0.5), "99991231");
    // Outside years 1 to 9999 the text stays eight characters wide and reads as no date.
    EXPECT_EQ(rtl::FormatYYYYMMDD(-693594), "00000000");
    // 3000000 is past 2958465, the last day of year 9999.
    EXPECT_EQ(rtl::FormatYYYYMMDD(3e6), "00000000");
}

}  // namespace
