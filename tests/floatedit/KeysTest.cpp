// The key filter: what a typed character does to the text and the selection.
#include <gtest/gtest.h>

#include <ostream>

#include "tests/floatedit/Fixture.h"

namespace {

// Sends single keys to a float edit whose digits, Min, text and selection are set beforehand, then
// compares the text and selection that result. The filter judges the text as it would stand once
// the key has replaced the selection, and either lets the key in, discards it or puts in a
// completed number such as -0 or 0.0. The later tests cover the locale's separator and what an
// OnKeyPress handler can do to a key.
struct KeyCase {
    const char* name;
    int digits;
    long double min;
    const char* text;
    int selStart, selLength;
    char key;
    const char* expectText;
    int expectStart, expectLength;
};

// Any Min below zero would do: it is what allows a minus to be typed.
constexpr long double kNegative = -99999999.99999L;

// A separator at 1 in 12345 would leave 1.2345, four decimals where two are allowed, so it is
// discarded. A 2 typed at 1 in 1.00000 gives 12.00000, still five decimals, and is accepted. With
// .5 selected in 12.5 the old separator is about to go, so a new one may come in. Completed
// numbers leave their last zero selected, so the next digit replaces it: -0 and then 5 gives -5.
const KeyCase kKeyCases[] = {
    {"DigitIntoEmpty", 5, kNegative, "", 0, 0, '7', "7", 1, 0},
    {"BackspacePasses", 5, kNegative, "12.5", 4, 0, '\b', "12.", 3, 0},
    {"LetterIgnored", 5, kNegative, "12.5", 4, 0, 'a', "12.5", 4, 0},
    {"SpaceIgnored", 5, kNegative, "12.5", 2, 0, ' ', "12.5", 2, 0},
    {"HighCharacterIgnored", 5, kNegative, "1", 1, 0, '\xe9', "1", 1, 0},
    {"SecondSeparatorIgnored", 5, kNegative, "12.5", 4, 0, '.', "12.5", 4, 0},
    {"SeparatorOverSelectedSeparator", 5, kNegative, "12.5", 2, 2, '.', "12.", 3, 0},
    {"SecondMinusIgnored", 5, kNegative, "-12", 0, 0, '-', "-12", 0, 0},
    {"MinusIgnoredWhenMinNotNegative", 5, 0, "", 0, 0, '-', "", 0, 0},
    {"SeparatorIgnoredWithoutDecimals", 0, kNegative, "12", 2, 0, '.', "12", 2, 0},
    {"SeparatorIntoEmptyWithoutDecimals", 0, kNegative, "", 0, 0, '.', "", 0, 0},
    {"DecimalBeyondDigitsIgnored", 5, kNegative, "1.00000", 7, 0, '5', "1.00000", 7, 0},
    {"SeparatorLeavingTooManyDecimals", 2, kNegative, "12345", 1, 0, '.', "12345", 1, 0},
    {"DigitBeforeSeparatorAccepted", 5, kNegative, "1.00000", 1, 0, '2', "12.00000", 2, 0},
    {"DigitOverSelectedDecimal", 5, kNegative, "1.00000", 6, 1, '5', "1.00005", 7, 0},
    {"MinusInsideIgnored", 5, kNegative, "12", 1, 0, '-', "12", 1, 0},
    {"MinusAtEndIgnored", 5, kNegative, "12", 2, 0, '-', "12", 2, 0},
    {"MinusAtStartAccepted", 5, kNegative, "12", 0, 0, '-', "-12", 1, 0},
    {"MinusIntoEmptyGivesMinusZero", 5, kNegative, "", 0, 0, '-', "-0", 1, 1},
    {"MinusOverWholeTextGivesMinusZero", 5, kNegative, "12.5", 0, 4, '-', "-0", 1, 1},
    {"DigitOverTheZeroOfMinusZero", 5, kNegative, "-0", 1, 1, '5', "-5", 2, 0},
    {"SeparatorIntoEmptyGivesZeroSeparatorZero", 5, kNegative, "", 0, 0, '.', "0.0", 2, 1},
    {"SeparatorOverWholeText", 1, kNegative, "12.5", 0, 4, '.', "0.0", 2, 1},
};

std::ostream& operator<<(std::ostream& out, const KeyCase& c) { return out << c.name; }

class KeyFilter : public FloatEditTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(KeyFilter, ChangesTextAndSelection) {
    const KeyCase& c = GetParam();
    TFloatEdit& edit = Make();
    edit.SetMin(c.min);
    edit.SetDigits(static_cast<std::uint8_t>(c.digits));
    // With a real message set, a range report made while typing would show up as a box.
    edit.SetErrorMessage("out of range");
    // The text comes after Min and Digits because those writers re-format it: 12345 with two
    // digits would become 12345.00. The selection refers to this text, so it follows.
    edit.SetText(c.text);
    edit.SetSelStart(c.selStart);
    edit.SetSelLength(c.selLength);

    edit.TypeChar(c.key);

    EXPECT_EQ(edit.Text(), c.expectText);
    EXPECT_EQ(edit.SelStart(), c.expectStart);
    EXPECT_EQ(edit.SelLength(), c.expectLength);
    EXPECT_TRUE(Boxes().empty());
}

// The row names become test names, so they must be unique and hold only letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Rules, KeyFilter, ::testing::ValuesIn(kKeyCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The filter takes the separator of the locale in force when the box was made.
TEST_F(FloatEditTest, CommaLocaleSwapsTheSeparatorKeys) {
    FormatSettings().DecimalSeparator = ',';
    TFloatEdit& edit = Make();
    EXPECT_EQ(edit.Text(), "0,0");
    edit.SetText("12");
    edit.SetSelStart(2);
    edit.TypeChar('.');
    EXPECT_EQ(edit.Text(), "12");
    edit.TypeChar(',');
    edit.TypeChar('5');
    EXPECT_EQ(edit.Text(), "12,5");
    edit.SetText("");
    edit.TypeChar(',');
    EXPECT_EQ(edit.Text(), "0,0");
}

// OnKeyPress sees every key, discarded or not, and may change a key that passes.
TEST_F(FloatEditTest, KeyPressEventSeesDiscardedAndPassedKeys) {
    TFloatEdit& edit = Make();
    edit.SetText("");
    std::string seen;
    edit.OnKeyPress = [&](TObject&, char& key) {
        // The a and x are recorded here although the filter discards them. The 5 goes in as 6, and
        // the 7, set to zero, is dropped, which leaves just 6.
        seen += key;
        if (key == '5') key = '6';
        if (key == '7') key = 0;
    };
    for (char key : std::string("a5x7")) edit.TypeChar(key);
    EXPECT_EQ(seen, "a5x7");
    EXPECT_EQ(edit.Text(), "6");
}

// A failing OnKeyPress handler is swallowed, and the key it was asked about stays discarded.
TEST_F(FloatEditTest, FailingKeyPressHandlerNeitherEscapesNorLetsAKeyIn) {
    TFloatEdit& edit = Make();
    edit.SetText("1");
    edit.SetSelStart(1);
    // The exception must not cancel the filter's own decision: the a is a key it discards, so the
    // text has to stay 1.
    edit.OnKeyPress = [](TObject&, char&) { throw std::runtime_error("handler failed"); };
    EXPECT_NO_THROW(edit.TypeChar('a'));
    EXPECT_EQ(edit.Text(), "1");
    EXPECT_TRUE(Boxes().empty());
}

}  // namespace
