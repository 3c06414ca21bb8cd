// Focus without windows: the order of Exit and Enter, taking the focus back, Tab and Escape.
#include <gtest/gtest.h>

#include <string>

#include "platform/ui/Button.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Form.h"
#include "platform/ui/HeadlessBackend.h"
#include "platform/ui/Label.h"

namespace {

// The initializers of the members run before the constructor body, so all controls exist when the
// handlers are attached. Tests that need other behaviour replace a handler, and call log.clear()
// to drop the events of their setup.
class FocusTest : public ::testing::Test {
protected:
    FocusTest() {
        THeadlessBackend::Install().Reset();
        for (TEdit* edit : {&a, &b, &c}) {
            // edit is captured by value because the loop variable is gone by the time an event
            // arrives.
            edit->OnEnter = [this, edit](TObject&) { log += "enter " + edit->Name() + "; "; };
            edit->OnExit = [this, edit](TObject&) { log += "exit " + edit->Name() + "; "; };
        }
    }
    // The form comes first because the members below are created through it. Their order is the
    // creation order, and so the Tab order: A, B, Button, C, with the label passed over.
    TForm form{"Form"};
    TEdit& a = form.Create<TEdit>("A", form);
    TLabel& label = form.Create<TLabel>("Label", form);
    TEdit& b = form.Create<TEdit>("B", form);
    TButton& button = form.Create<TButton>("Button", form);
    TEdit& c = form.Create<TEdit>("C", form);
    std::string log;
};

TEST_F(FocusTest, TheControlLosingTheFocusHearsItFirst) {
    a.SetFocus();
    b.SetFocus();
    b.SetFocus();  // already there: nothing
    EXPECT_EQ(log, "enter A; exit A; enter B; ");
    EXPECT_TRUE(b.Focused());
    EXPECT_FALSE(a.Focused());
    EXPECT_EQ(form.ActiveControl(), &b);
}

TEST_F(FocusTest, FocusTakenBackDuringExitFollowsTheMove) {
    a.OnExit = [this](TObject&) {
        log += "exit A; ";
        // The focus is asked for again while the move to B is still under way. That move is
        // finished first, so B hears Enter and then Exit, and A hears no second Exit.
        a.SetFocus();
    };
    a.SetFocus();
    log.clear();
    b.SetFocus();
    EXPECT_EQ(log, "exit A; enter B; exit B; enter A; ");
    EXPECT_TRUE(a.Focused());
}

TEST_F(FocusTest, FocusByKeyboardSelectsTheWholeText) {
    b.SetText("hello");
    b.SetFocus();
    EXPECT_EQ(b.SelStart(), 0);
    EXPECT_EQ(b.SelLength(), 5);
}

TEST_F(FocusTest, TabVisitsTabStopsInCreationOrderSkippingLabelsAndDisabled) {
    c.SetEnabled(false);
    std::vector<TControl*> visited;
    for (int i = 0; i < 4; ++i) {
        form.PressKey('\t');
        visited.push_back(form.ActiveControl());
    }
    // With nothing focused the first Tab goes to A. The fourth wraps round to A again, since C is
    // disabled.
    EXPECT_EQ(visited, (std::vector<TControl*>{&a, &b, &button, &a}));
    // Going backwards from A wraps to the end, passes the disabled C and stops at the button.
    form.SelectNext(false);
    EXPECT_EQ(form.ActiveControl(), &button);
}

TEST_F(FocusTest, DisabledControlCannotTakeTheFocus) {
    a.SetFocus();
    b.SetEnabled(false);
    b.SetFocus();
    EXPECT_TRUE(a.Focused());
}

TEST_F(FocusTest, KeysReachTheFocusedEditAndEscapePressesTheCancelButton) {
    b.SetFocus();
    form.PressKey('x');
    EXPECT_EQ(b.Text(), "x");
    button.SetCancel(true);
    button.SetModalResult(mrOk);
    form.PressKey('\x1b');
    // The result is the button's own mrOk; Escape does not turn it into a cancel.
    EXPECT_EQ(form.ModalResult(), mrOk);
    EXPECT_EQ(b.Text(), "x");
}

TEST_F(FocusTest, PressingAButtonTakesTheFocusBeforeTheClick) {
    button.OnClick = [this](TObject&) { log += "click; "; };
    b.SetFocus();
    log.clear();
    button.Press();
    // The edit hears Exit before the click, so a check made on leaving it has run by the time
    // OnClick starts. The button's Enter is not in the log because this test gives it no OnEnter.
    EXPECT_EQ(log, "exit B; click; ");
    EXPECT_TRUE(button.Focused());
    button.SetEnabled(false);
    button.Press();
    EXPECT_EQ(log, "exit B; click; ");
}

TEST_F(FocusTest, EveryControlThatTakesTheFocusHearsEnterAndExit) {
    button.OnEnter = [this](TObject&) { log += "enter Button; "; };
    button.OnExit = [this](TObject&) { log += "exit Button; "; };
    b.SetFocus();
    log.clear();
    form.SelectNext();
    EXPECT_EQ(form.ActiveControl(), &button);
    form.SelectNext();
    EXPECT_EQ(log, "exit B; enter Button; exit Button; enter C; ");
    EXPECT_EQ(form.ActiveControl(), &c);
}

TEST_F(FocusTest, EscapeClicksTheCancelButtonOnceOrReachesTheFocusedEditWithoutOne) {
    int clicks = 0;
    button.OnClick = [&](TObject&) { ++clicks; };
    button.SetCancel(true);
    int escapes = 0;
    // Counts only the Escape keys that get as far as the edit.
    b.OnKeyPress = [&](TObject&, char& key) { escapes += key == '\x1b'; };
    b.SetFocus();
    form.PressKey('\x1b');
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(escapes, 0);
    button.SetEnabled(false);  // a disabled Cancel button is no Cancel button
    form.Escape();
    EXPECT_EQ(clicks, 1);
    // The edit could hear this one only because it still has the focus: the click made by the
    // first Escape did not move it to the button.
    EXPECT_EQ(escapes, 1);
}

}  // namespace
