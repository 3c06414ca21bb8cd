// Focus received and lost, and Escape: the entry value, validation and taking the focus back.
#include <gtest/gtest.h>

#include <ostream>

#include "tests/floatedit/Fixture.h"

namespace {

// Focuses a float edit, changes its text, moves the focus to a plain edit and checks the text,
// selection, focus and message boxes left behind. The box notes its value on entry, so the value
// to fall back on must be set before SetFocus and the new text after it. Leaving either accepts
// the text and re-formats it to Digits, or brings the entry value back, selects it and reclaims
// the focus. Escape restores the entry value without leaving.
struct ExitCase {
    const char* typed;
    const char* shown;  // after the focus has left
    bool accepted;
};

// The quotes keep an empty or blank-padded entry visible when a case fails.
std::ostream& operator<<(std::ostream& out, const ExitCase& c) {
    return out << '"' << c.typed << '"';
}

class FocusLost : public FloatEditTest, public ::testing::WithParamInterface<ExitCase> {};

TEST_P(FocusLost, AcceptsAndReformatsOrBringsBackTheEntryValue) {
    const ExitCase& c = GetParam();
    TFloatEdit& edit = MakeBoundsField();
    edit.SetErrorMessage("Bad value");
    edit.SetValue(12.5L);
    edit.SetFocus();
    edit.SetText(c.typed);  // pasted text is not filtered
    other_->SetFocus();

    EXPECT_EQ(edit.Text(), c.shown);
    if (c.accepted) {
        EXPECT_TRUE(other_->Focused());
        EXPECT_TRUE(Boxes().empty());
    } else {
        EXPECT_TRUE(edit.Focused());
        EXPECT_EQ(edit.SelStart(), 0);
        EXPECT_EQ(edit.SelLength(), static_cast<int>(edit.Text().size()));
        EXPECT_EQ(Boxes(), std::vector<std::string>{"Bad value"});
    }
}

// The bounds are inclusive, so -99999999.99999 passes, while 123456789 is above Max and refused.
// 1,5 is unreadable because the fixture makes the point the separator.
INSTANTIATE_TEST_SUITE_P(
    Cases, FocusLost,
    ::testing::Values(ExitCase{"", "12.50000", false}, ExitCase{"-", "12.50000", false},
                      ExitCase{".", "12.50000", false}, ExitCase{"abc", "12.50000", false},
                      ExitCase{"1,5", "12.50000", false},
                      ExitCase{"123456789", "12.50000", false},  // not clamped
                      ExitCase{"1e3", "1000.00000", true}, ExitCase{" 7.25 ", "7.25000", true},
                      ExitCase{"+4", "4.00000", true}, ExitCase{"3.141592", "3.14159", true},
                      ExitCase{"-99999999.99999", "-99999999.99999", true}));

// 20 is above the new Max of 10, which gives the first box. The entry value 50, taken before the
// range shrank, is then too large as well: it gives the second box and is clamped to 10.
TEST_F(FloatEditTest, EntryValueOutsideTheNewRangeIsReportedTwice) {
    TFloatEdit& edit = Make();
    edit.SetErrorMessage("Bad value");
    edit.SetMax(100);
    edit.SetValue(50);
    edit.SetFocus();
    edit.SetMax(10);
    edit.SetText("20");
    other_->SetFocus();
    EXPECT_EQ(edit.Text(), "10.0");
    EXPECT_EQ(Boxes(), (std::vector<std::string>{"Bad value", "Bad value"}));
    EXPECT_TRUE(edit.Focused());
}

TEST_F(FloatEditTest, RejectionWithNoTextShowsNothingButKeepsTheFocus) {
    TFloatEdit& edit = MakeBoundsField();
    edit.SetFocus();
    // ErrorMessage still has its default, which mutes the box but not the refusal.
    edit.SetText("x");
    other_->SetFocus();
    EXPECT_EQ(edit.Text(), "0.00000");
    EXPECT_TRUE(edit.Focused());
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(FloatEditTest, EnterAndExitEventsStillFire) {
    TFloatEdit& edit = Make();
    std::string events;
    edit.OnEnter = [&](TObject&) { events += "enter "; };
    // The handler still reads 3, as re-formatting to 3.0 comes after OnExit.
    edit.OnExit = [&](TObject&) { events += "exit(" + edit.Text() + ") "; };
    edit.SetFocus();
    edit.SetText("3");
    other_->SetFocus();
    EXPECT_EQ(events, "enter exit(3) ");
    EXPECT_EQ(edit.Text(), "3.0");
}

// The entry value is recorded although OnEnter fails, but a failing OnExit ends the exit before
// the text is re-formatted, so 5 does not become 5.0.
TEST_F(FloatEditTest, FailingEventHandlersDoNotEscape) {
    TFloatEdit& edit = Make();
    edit.OnEnter = [](TObject&) { throw std::runtime_error("enter failed"); };
    edit.OnExit = [](TObject&) { throw std::runtime_error("exit failed"); };
    edit.SetValue(4);
    edit.SetFocus();
    EXPECT_EQ(edit.EntryValue(), 4);
    edit.SetText("5");
    other_->SetFocus();
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ(edit.Text(), "5");  // the exit stopped where the handler failed
}

TEST_F(FloatEditTest, EscapeBringsBackTheEntryValueAndSelectsAll) {
    TFloatEdit& edit = MakeBoundsField();
    edit.SetValue(12.5L);
    char seen = 0;
    edit.OnKeyPress = [&](TObject&, char& key) { seen = key; };
    edit.SetFocus();
    edit.SetText("99");
    edit.SetSelStart(1);
    edit.TypeChar('\x1b');
    EXPECT_EQ(edit.Text(), "12.50000");
    EXPECT_EQ(edit.SelStart(), 0);
    EXPECT_EQ(edit.SelLength(), 8);
    EXPECT_EQ(seen, '\x1b');
}

// Typing through the form: the filter, then leaving by Tab with a value the box accepts.
TEST_F(FloatEditTest, TypedEntryIsRoundedToDigitsWhenLeaving) {
    TFloatEdit& edit = MakeBoundsField();
    edit.SetFocus();  // selects the whole text, so typing replaces it
    // The minus turns the selected text into -0 with the zero selected, so the 1 gives -1. The 8
    // would be a sixth decimal and is discarded, hence -12.34567 and not -12.34568.
    for (char key : std::string("-12.345678")) form_.PressKey(key);
    EXPECT_EQ(edit.Text(), "-12.34567");
    form_.PressKey('\t');
    EXPECT_TRUE(other_->Focused());
    EXPECT_EQ(edit.Text(), "-12.34567");
    EXPECT_EQ(edit.Value(), -12.34567L);
}

}  // namespace
