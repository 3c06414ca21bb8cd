// Creation, the number text, the Value reader and writer, and the Digits, Min and Max writers.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <ostream>

#include "tests/floatedit/Fixture.h"

namespace {

// Checks how a float edit turns values into text and back, and how it keeps both within Min and
// Max. SetValue clamps, reports through ErrorMessage and formats to Digits, while Value parses the
// current text and clamps without a report. The writers of Digits, Min and Max read the text back
// and format it again when the setting changes, so the order of setter calls matters in these
// tests. A refused bound has a message of its own, held in these two constants.
const char* const kMinMessage = "Min-Value has to be less than or equal to Max-Value !";
const char* const kMaxMessage = "Max-Value has to be greater than or equal to Min-Value !";

TEST_F(FloatEditTest, CreatedWithDefaultsAndZeroWithOneDecimal) {
    TFloatEdit& edit = Make();
    EXPECT_EQ(edit.Text(), "0.0");
    EXPECT_EQ(edit.Digits(), 1);
    EXPECT_EQ(edit.Min(), 0.0L);
    EXPECT_EQ(edit.Max(), TFloatEdit::kDefaultMax);
    EXPECT_EQ(edit.ErrorMessage(), "[No Text]");
    EXPECT_EQ(edit.SeparatorChar(), '.');
    EXPECT_TRUE(Boxes().empty());
}

// Sign 0, biased exponent 0x4019, significand 0xBEBC1FFCCCCCCCCD, little-endian in memory.
TEST_F(FloatEditTest, DefaultMaxHasTheExactExtendedBitPattern) {
    const long double max = Make().Max();
    unsigned char bytes[10];
    // Only ten bytes of an x87 extended value carry data; the rest of a long double is padding
    // with no defined content, so it is left out of the comparison.
    std::memcpy(bytes, &max, sizeof bytes);
    const unsigned char expected[10] = {0xCD, 0xCC, 0xCC, 0xCC, 0xFC, 0x1F, 0xBC, 0xBE, 0x19, 0x40};
    EXPECT_EQ(0, std::memcmp(bytes, expected, sizeof bytes));
}

struct TextCase {
    int digits;
    long double value;
    const char* text;
};

std::ostream& operator<<(std::ostream& out, const TextCase& c) {
    return out << c.text << " with " << c.digits << " decimals";
}

class NumberText : public FloatEditTest, public ::testing::WithParamInterface<TextCase> {};

TEST_P(NumberText, WrittenValueShowsAs) {
    const TextCase& c = GetParam();
    TFloatEdit& edit = Make();
    // The range is widened first, or the large and negative cases would be clamped before they are
    // formatted.
    edit.SetMax(1e30L);
    edit.SetMin(-1e30L);
    // Digits must precede the value. Written with the default single decimal, 1.0005 would become
    // 1.0, and a later change to three digits could only make 1.000 of it.
    edit.SetDigits(static_cast<std::uint8_t>(c.digits));
    edit.SetValue(c.value);
    EXPECT_EQ(edit.Text(), c.text);
}

// Ties go away from zero, so 2.5 gives 3 and -2.5 gives -3, and a result that rounds to zero loses
// its minus. 1e17 is still written in full, but 1e18 switches to exponent form, where 18
// significant digits remain: 123456789012345678901 ends in 679.
INSTANTIATE_TEST_SUITE_P(
    Cases, NumberText,
    ::testing::Values(TextCase{1, 0, "0.0"}, TextCase{5, 1234.5L, "1234.50000"},
                      TextCase{0, 2.5L, "3"}, TextCase{0, -2.5L, "-3"},
                      TextCase{2, -0.004L, "0.00"}, TextCase{3, -0.25L, "-0.250"},
                      // the 18-digit rounding comes first, so a binary value just below a
                      // tie still rounds up
                      TextCase{3, 1.0005L, "1.001"}, TextCase{5, 2.000005L, "2.00001"},
                      TextCase{18, 99999999.9L, "99999999.900000000000000000"},
                      TextCase{2, 9.999L, "10.00"}, TextCase{2, 1e17L, "100000000000000000.00"},
                      TextCase{2, 1e18L, "1E18"},
                      TextCase{2, -123456789012345678901.0L, "-1.23456789012345679E20"}));

TEST_F(FloatEditTest, ValueWriterClampsAfterReporting) {
    struct Case {
        long double value;
        const char* text;
        bool reported;
    };
    // NaN is reported and ends at Max, while a value equal to Max counts as inside the range and
    // is not reported.
    const Case cases[] = {
        {1e9L, "99999999.99999", true},
        {-1e9L, "-99999999.99999", true},
        {std::numeric_limits<long double>::quiet_NaN(), "99999999.99999", true},
        {42, "42.00000", false},
        {99999999.99999L, "99999999.99999", false},
    };
    TFloatEdit& edit = MakeBoundsField();
    edit.SetErrorMessage("out of range");
    for (const Case& c : cases) {
        // Emptied for each case, so that the count below is that of one write.
        ui_.ClearMessageBoxes();
        edit.SetValue(c.value);
        EXPECT_EQ(edit.Text(), c.text) << c.text;
        EXPECT_EQ(Boxes().size(), c.reported ? 1u : 0u) << c.text;
    }
}

TEST_F(FloatEditTest, NoTextMessageMeansClampingSilently) {
    TFloatEdit& edit = MakeBoundsField();
    edit.SetValue(1e9L);
    EXPECT_EQ(edit.Text(), "99999999.99999");
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(FloatEditTest, ValueReaderParsesTheTextAndMovesItIntoRange) {
    struct Case {
        long double min;
        const char* text;
        long double value;
    };
    // Empty text, a lone minus and a lone point read as 0 and are then clamped, which gives 5
    // where Min is 5; leaving the box with such text is refused instead. Unreadable text such as
    // 4,5 or 2e reads as Min. 1e5 is readable but above Max, so it gives 100.
    const Case cases[] = {
        {-10, "", 0},      {-10, "-", 0},       {-10, ".", 0},       {5, "", 5},
        {-10, "abc", -10}, {-10, "1e5", 100},   {-10, "-50", -10},   {-10, " 42.5 ", 42.5L},
        {-10, "+3", 3},    {-10, "4,5", -10},   {-10, "1.2.3", -10}, {-10, "2e", -10},
        {-10, "1E1", 10},  {-10, "-.5", -0.5L},
    };
    TFloatEdit& edit = Make();
    edit.SetMax(100);
    for (const Case& c : cases) {
        // Min goes first because changing it re-formats the text, which would overwrite the case's
        // input.
        edit.SetMin(c.min);
        edit.SetText(c.text);
        EXPECT_EQ(edit.Value(), c.value) << '"' << c.text << '"';
    }
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(FloatEditTest, DigitsWriterCapsAndReformats) {
    TFloatEdit& edit = Make();
    edit.SetValue(2.5L);
    // Capped to 18, so the later call with 18 finds nothing to change.
    edit.SetDigits(25);
    EXPECT_EQ(edit.Digits(), 18);
    EXPECT_EQ(edit.Text(), "2.500000000000000000");

    edit.SetText("garbage");
    edit.SetDigits(18);  // unchanged: nothing is re-formatted
    EXPECT_EQ(edit.Text(), "garbage");
    edit.SetDigits(2);  // unreadable text becomes Min
    EXPECT_EQ(edit.Text(), "0.00");
}

TEST_F(FloatEditTest, MinWriterKeepsMinNotAboveMax) {
    TFloatEdit& edit = Make();
    edit.SetErrorMessage("out of range");
    edit.SetMax(100);
    edit.SetValue(50);

    edit.SetText("garbage");
    edit.SetMin(0);  // the current Min: no message, no re-formatting
    EXPECT_EQ(edit.Text(), "garbage");
    EXPECT_TRUE(Boxes().empty());

    edit.SetText("50.0");
    // 200 is above Max, so Min stops at 100 and only the bounds message appears, although moving
    // 50 up to 100 also changes the value.
    edit.SetMin(200);
    EXPECT_EQ(edit.Min(), 100);
    EXPECT_EQ(edit.Text(), "100.0");  // moved into the range without a report of its own
    EXPECT_EQ(Boxes(), std::vector<std::string>{kMinMessage});
}

TEST_F(FloatEditTest, MaxWriterKeepsMaxNotBelowMin) {
    TFloatEdit& edit = Make();
    edit.SetErrorMessage("out of range");
    edit.SetMin(10);
    edit.SetValue(50);
    edit.SetMax(5);
    EXPECT_EQ(edit.Max(), 10);
    EXPECT_EQ(edit.Text(), "10.0");
    EXPECT_EQ(Boxes(), std::vector<std::string>{kMaxMessage});

    ui_.ClearMessageBoxes();
    // Widening the range does not bring the earlier 50 back: the value is read from the text,
    // which by now says 10.0.
    edit.SetMax(30);
    EXPECT_EQ(edit.Max(), 30);
    EXPECT_EQ(edit.Text(), "10.0");
    EXPECT_TRUE(Boxes().empty());
}

// A bound that compares with nothing would leave a box that accepts no entry at all.
TEST_F(FloatEditTest, NaNBoundIsRefusedLikeABoundOnTheWrongSide) {
    const long double nan = std::numeric_limits<long double>::quiet_NaN();
    TFloatEdit& edit = Make();
    edit.SetMax(100);
    // NaN makes Min take the value of Max, and the next call makes Max take that of Min, so both
    // end at 100. ErrorMessage still has its default, which shows that it does not mute the bounds
    // messages.
    edit.SetMin(nan);
    EXPECT_EQ(edit.Min(), 100);
    edit.SetMax(nan);
    EXPECT_EQ(edit.Max(), 100);
    EXPECT_EQ(Boxes(), (std::vector<std::string>{kMinMessage, kMaxMessage}));
}

// The dialog loads Text, Digits, Min, Max in that order; no bounds message may appear.
TEST_F(FloatEditTest, LoadingTheDialogSettingsShowsNothing) {
    // Min is loaded while Max still has its default, which lies above it, and Max is then set
    // above the new Min, so neither bound is refused on the way.
    TFloatEdit& edit = MakeBoundsField();
    EXPECT_EQ(edit.Text(), "0.00000");
    EXPECT_EQ(edit.Min(), -99999999.99999L);
    EXPECT_EQ(edit.Max(), 99999999.99999L);
    EXPECT_TRUE(Boxes().empty());
}

}  // namespace
