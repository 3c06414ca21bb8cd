/*
 * Pins the text a number is written as and the texts that are read as a number. The writers cover
 * a general form that may use an exponent, a fixed count of decimals, and a pattern; the parser is
 * tested as strict, and one test sends values through both directions. Most cases sit in tables
 * that a loop checks row by row. The decimal separator is shared state reached through
 * FormatSettings(), so a test that changes it first takes the result of KeepFormatSettings and
 * holds it until its scope ends.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>

#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/NumberText.h"

namespace {

// precision counts significant digits, not decimals: 1024.5 and 0.12345679 are both results at 8.
// The value is a long double, so a row written without the L suffix tests the nearest double
// instead of the decimal shown.
struct GeneralCase {
    long double value;
    int precision;
    const char* text;
};

TEST(FormatGeneral, FixedOrExponentByMagnitudeAndPrecision) {
    auto guard = rtl::KeepFormatSettings();
    FormatSettings().DecimalSeparator = '.';
    // The exponent form is used when the whole part needs more digits than the precision, or when
    // the value is below 0.0001: 99999999 fits 8 digits, 123456789 does not. The choice is made on
    // the rounded number, so 9.5 at 1 digit becomes 10, two digits long, and prints as 1E1.
    // Trailing zeros and the sign of a zero are dropped. The float 0.1 is really 0.10000000149,
    // whose first 8 digits round to 0.1.
    const GeneralCase cases[] = {
        // the landscape labels
        {0, 8, "0"},
        {1, 8, "1"},
        {1024.5, 8, "1024.5"},
        {1E-7L, 8, "1E-7"},
        {1.5E9L, 8, "1.5E9"},
        {-12.25, 8, "-12.25"},
        {1024, 8, "1024"},
        {0.5, 8, "0.5"},
        {99999999, 8, "99999999"},
        {123456789, 8, "1.2345679E8"},
        {99999999.5L, 8, "1E8"},  // the rounding carry adds a digit before the separator
        {0.0001L, 8, "0.0001"},
        {0.00001L, 8, "1E-5"},
        {-1.5E-7L, 8, "-1.5E-7"},
        {0.123456789L, 8, "0.12345679"},
        // exact ties round away from zero
        {12345678.5L, 8, "12345679"},
        {12345677.5L, 8, "12345678"},
        {123456785.0L, 8, "1.2345679E8"},  // a tie in the tens
        {123456775.0L, 8, "1.2345678E8"},
        {-2500.0L, 1, "-3E3"},
        {2500.0000000000005L, 1, "3E3"},
        {2.5L, 1, "3"},
        {9.5L, 1, "1E1"},
        {-1.25L, 2, "-1.3"},
        {0.125L, 2, "0.13"},
        {1.0000000149011612L, 8, "1"},  // near a tie only at more digits
        {-0.0L, 8, "0"},
        {static_cast<float>(0.1), 8, "0.1"},  // a float32 coordinate keeps its short form
        // a number's value text
        {12.5, 15, "12.5"},
        {1E20L, 15, "1E20"},
        {1E-5L, 15, "1E-5"},
        {0.1, 15, "0.1"},
        {123456789012345.0L, 15, "123456789012345"},
        {1234567890123456.0L, 15, "1.23456789012346E15"},
        {1.0L / 3, 15, "0.333333333333333"},
        {2.675, 15, "2.675"},
        {-3.0E-300L, 15, "-3E-300"},
        {1.7976931348623157E308L, 15, "1.79769313486232E308"},
    };
    // The narrowing to double affects only the failure message; the comparison formats the full
    // long double.
    for (const auto& c : cases)
        EXPECT_EQ(rtl::FormatGeneral(c.value, c.precision), c.text)
            << "value " << static_cast<double>(c.value) << " at " << c.precision << " digits";
    EXPECT_EQ(rtl::FloatToStr(12.5), "12.5");
}

TEST(FormatGeneral, NonFiniteValues) {
    // These words contain no separator, so the test needs no guard and holds under either setting.
    EXPECT_EQ(rtl::FloatToStr(std::numeric_limits<long double>::quiet_NaN()), "NAN");
    EXPECT_EQ(rtl::FloatToStr(std::numeric_limits<long double>::infinity()), "INF");
    EXPECT_EQ(rtl::FloatToStr(-std::numeric_limits<long double>::infinity()), "-INF");
}

// decimals counts the digits after the separator; with 0 the separator itself is left out.
struct FixedCase {
    long double value;
    int decimals;
    const char* text;
};

TEST(FormatFixed, ExactDecimalsRoundedHalfAwayFromZero) {
    auto guard = rtl::KeepFormatSettings();
    FormatSettings().DecimalSeparator = '.';
    // Rounding works on the exact stored value and may lengthen the whole part, as 99.5 at 0
    // decimals gives 100. A negative value that rounds to zero loses its sign (-0.4 gives 0),
    // while -2.5 keeps it and gives -3. Large values stay in plain digits with no exponent. The
    // third is divided as long double because a double third would end in 315 at 18 decimals.
    const FixedCase cases[] = {
        {3.14159L, 2, "3.14"},
        {3.14159L, 0, "3"},
        {123.4L, 1, "123.4"},
        {0, 3, "0.000"},
        {0, 0, "0"},
        {0.5L, 0, "1"},
        {2.5L, 0, "3"},
        {-2.5L, 0, "-3"},
        {9.5L, 0, "10"},
        {99.5L, 0, "100"},
        {0.125L, 2, "0.13"},
        {-1.25L, 1, "-1.3"},
        {0.375L, 2, "0.38"},
        {1.005, 2, "1.00"},  // the double lies just below 1.005
        {-0.001L, 2, "0.00"},
        {-0.4L, 0, "0"},
        {-0.0L, 1, "0.0"},
        {99999999.9L, 1, "99999999.9"},
        {99999999.96L, 1, "100000000.0"},
        {1E15L, 2, "1000000000000000.00"},
        {1E20L, 0, "100000000000000000000"},
        {1.0L / 3, 18, "0.333333333333333333"},
        {0.5L, 20, "0.50000000000000000000"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(rtl::FormatFixed(c.value, c.decimals), c.text)
            << "value " << static_cast<double>(c.value) << " with " << c.decimals << " decimals";
}

// Digits beyond the significant ones show as zeros; a value too large for them is written in
// the general format (the float edit's own cases, with 18 digits, are in its tests).
TEST(FormatFixedSignificant, RoundsToTheSignificantDigitsFirst) {
    // The arguments are value, decimals, significant digits. Here 0.123456 is cut to three digits,
    // 0.123, and then padded to five decimals. No separator is set in this test, so the expected
    // texts rest on '.' being in force when it starts.
    EXPECT_EQ(rtl::FormatFixedSignificant(0.123456L, 5, 3), "0.12300");
    EXPECT_EQ(rtl::FormatFixedSignificant(-0.00049L, 3, 3), "0.000");
    EXPECT_EQ(rtl::FormatFixedSignificant(99.96L, 1, 4), "100.0");
    // The whole part 1234 needs four digits but only three are allowed, so the fixed layout is
    // given up for 1.23E3.
    EXPECT_EQ(rtl::FormatFixedSignificant(1234.5L, 2, 3), "1.23E3");
    // This value is beyond the range of a double, so the row needs a long double with a wider
    // exponent.
    EXPECT_EQ(rtl::FormatFixedSignificant(-1e401L, 2, 18), "-1E401");
    EXPECT_EQ(rtl::FormatFixedSignificant(-std::numeric_limits<long double>::infinity(), 2, 18),
              "-INF");
}

TEST(FormatFloatPattern, DecimalsFromThePattern) {
    auto guard = rtl::KeepFormatSettings();
    FormatSettings().DecimalSeparator = '.';
    // The zeros after the point in the pattern give the number of decimals, and a pattern without
    // a point gives none. Ties round away from zero as in FormatFixed: 2.5 gives 3 and -7.25 gives
    // -7.3.
    EXPECT_EQ(rtl::FormatFloatPattern("0.00", 3.14159L), "3.14");
    EXPECT_EQ(rtl::FormatFloatPattern("0", 2.5L), "3");
    EXPECT_EQ(rtl::FormatFloatPattern("0.00000", 1), "1.00000");
    EXPECT_EQ(rtl::FormatFloatPattern("0.0", -7.25L), "-7.3");
}

TEST(NumberText, CommaLocale) {
    auto guard = rtl::KeepFormatSettings();
    FormatSettings().DecimalSeparator = ',';
    EXPECT_EQ(rtl::FormatGeneral(1024.5, 8), "1024,5");
    EXPECT_EQ(rtl::FormatGeneral(1.5E9L, 8), "1,5E9");
    EXPECT_EQ(rtl::FloatToStr(12.5), "12,5");
    EXPECT_EQ(rtl::FormatFixed(3.14159L, 2), "3,14");
    EXPECT_EQ(rtl::FormatFixed(-0.5L, 0), "-1");
    // The '.' in the pattern is syntax and stays '.' in every locale; only the output takes the
    // comma. No thousands separator is inserted.
    EXPECT_EQ(rtl::FormatFloatPattern("0.00", 1000.5L), "1000,50");

    long double value = 0;
    EXPECT_TRUE(rtl::TryStrToFloat("1000,5", value));
    EXPECT_EQ(value, 1000.5L);
    // Only the separator in force is accepted, so a point is refused here, and a second comma is
    // not taken as digit grouping.
    EXPECT_FALSE(rtl::TryStrToFloat("1000.5", value));
    EXPECT_FALSE(rtl::TryStrToFloat("1,000,5", value));
}

// text is a std::string and not a char pointer so that a row can hold a zero byte. value counts
// only where ok is true.
struct ParseCase {
    std::string text;
    bool ok;
    long double value;
};

TEST(TryStrToFloat, AcceptsOnlyTheNumberGrammar) {
    auto guard = rtl::KeepFormatSettings();
    FormatSettings().DecimalSeparator = '.';
    // One digit on either side of the separator is enough, but a lone separator, a bare sign or an
    // exponent without digits is refused. In the last row the literal is split because "\02" would
    // be read as one octal escape, and the length 3 keeps the bytes after the zero, so a parser
    // that stopped there would wrongly accept "1".
    const ParseCase cases[] = {
        {"12.5", true, 12.5L},
        {"-3", true, -3},
        {"+3", true, 3},
        {".5", true, 0.5L},
        {"5.", true, 5},
        {"0", true, 0},
        {"1e3", true, 1000},
        {"1E-3", true, 0.001L},
        {"1.5e+2", true, 150},
        {"0.1", true, 0.1L},
        {"00012.50", true, 12.5L},
        {"1e400", true, 1E400L},
        {"", false, 0},
        {" 1", false, 0},
        {"1 ", false, 0},
        {"1.2.3", false, 0},
        {"1,5", false, 0},
        {"abc", false, 0},
        {"12a", false, 0},
        {"1e", false, 0},
        {"1e+", false, 0},
        {"e5", false, 0},
        {"-", false, 0},
        {".", false, 0},
        {"--1", false, 0},
        {"inf", false, 0},
        {"nan", false, 0},
        {"0x10", false, 0},
        {"1e99999", false, 0},
        {std::string("1\0"
                     "2",
                     3),
         false, 0},
    };
    for (const auto& c : cases) {
        // No accepted row expects -42, so a parse that reports success without storing a result
        // fails. What value holds after a refusal is not checked.
        long double value = -42;
        EXPECT_EQ(rtl::TryStrToFloat(c.text, value), c.ok) << '"' << c.text << '"';
        if (c.ok) {
            EXPECT_EQ(value, c.value) << '"' << c.text << '"';
        }
    }
}

TEST(TryStrToFloat, DoubleRejectsWhatADoubleCannotHold) {
    auto guard = rtl::KeepFormatSettings();
    FormatSettings().DecimalSeparator = '.';
    double value = 0;
    EXPECT_TRUE(rtl::TryStrToFloat("1e308", value));
    EXPECT_EQ(value, 1e308);
    // The type of value picks the overload: the long double one accepts this same text, but a
    // double ends near 1.8E308.
    EXPECT_FALSE(rtl::TryStrToFloat("1e400", value));
    EXPECT_TRUE(rtl::TryStrToFloat("0.1", value));
    EXPECT_EQ(value, 0.1);
}

TEST(NumberText, GeneralFormatReadsBack) {
    auto guard = rtl::KeepFormatSettings();
    for (char separator : {'.', ','}) {
        FormatSettings().DecimalSeparator = separator;
        for (double v : {0.1, -2.5e-12, 6.02214076e23, 1234.5678, 1e-5, 99999.0}) {
            double back = 0;
            // Writing and reading must use the same separator, so the trip is made under both. A
            // failed parse ends the test at once, as back would hold nothing to compare.
            ASSERT_TRUE(rtl::TryStrToFloat(rtl::FloatToStr(v), back)) << rtl::FloatToStr(v);
            EXPECT_DOUBLE_EQ(back, v);
        }
    }
}

TEST(FormatSettings, LocaleDefaults) {
#ifdef _WIN32
    // Under Wine the user's locale follows LC_ALL; the defaults hold for en_GB.
    const char* locale = std::getenv("LC_ALL");
    if (!locale || std::string(locale) != "en_GB.UTF-8") GTEST_SKIP() << "not an en_GB locale";
#endif
    auto guard = rtl::KeepFormatSettings();
    // Starting from a comma proves that the load really writes the field; a '.' already in place
    // would pass without it.
    FormatSettings().DecimalSeparator = ',';
    rtl::LoadFormatSettingsFromLocale();
    EXPECT_EQ(FormatSettings().DecimalSeparator, '.');
    EXPECT_EQ(FormatSettings().DateSeparator, '/');
    EXPECT_EQ(FormatSettings().ShortDateFormat, "dd/MM/yyyy");
}

}  // namespace
