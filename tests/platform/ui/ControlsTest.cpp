// The controls' models without windows: edits, pick-only lists, buttons and the form's lookup.
#include <gtest/gtest.h>

#include "platform/rtl/Exceptions.h"
#include "platform/ui/Button.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Form.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/HeadlessBackend.h"
#include "platform/ui/Label.h"

namespace {

class ControlsTest : public ::testing::Test {
protected:
    // Members are built in declaration order, so the backend is installed before the form exists.
    // Reset runs in the body, when the form has already been built.
    ControlsTest() : ui(THeadlessBackend::Install()) { ui.Reset(); }
    THeadlessBackend& ui;
    TForm form{"Form"};
};

TEST_F(ControlsTest, TypedCharactersEditLikeANativeEdit) {
    struct Case {
        const char* text;
        int selStart, selLength;
        char key;
        const char* expect;
        int caret;
    };
    // A typed character replaces the selection: "abc" with the b selected and X typed gives "aXc",
    // caret at 2. Backspace removes the selection if there is one, otherwise the character before
    // the caret, and does nothing at the start. Enter and Escape insert nothing.
    const Case cases[] = {
        {"abc", 3, 0, 'd', "abcd", 4}, {"abc", 1, 1, 'X', "aXc", 2},
        {"abc", 0, 3, 'z', "z", 1},    {"abc", 2, 0, '\b', "ac", 1},
        {"abc", 1, 2, '\b', "a", 1},   {"abc", 0, 0, '\b', "abc", 0},
        {"abc", 1, 0, '\r', "abc", 1}, {"abc", 1, 0, '\x1b', "abc", 1},
    };
    TEdit& edit = form.Create<TEdit>("Edit", form);
    for (const Case& c : cases) {
        // The order matters: SetText resets the selection, and the length is clipped to the text
        // after the start, so text, start and length are set in turn. One edit serves all rows.
        edit.SetText(c.text);
        edit.SetSelStart(c.selStart);
        edit.SetSelLength(c.selLength);
        edit.TypeChar(c.key);
        EXPECT_EQ(edit.Text(), c.expect) << c.text << " + " << int(c.key);
        EXPECT_EQ(edit.SelStart(), c.caret) << c.text << " + " << int(c.key);
        EXPECT_EQ(edit.SelLength(), 0);
    }
}

TEST_F(ControlsTest, EditKeyPressEventDecidesAndReadOnlyKeepsTheText) {
    TEdit& edit = form.Create<TEdit>("Edit", form);
    int changes = 0;
    edit.OnChange = [&](TObject&) { ++changes; };
    // The key comes by reference, so the handler can swallow it by setting 0 or put another in its
    // place. A swallowed key changes no text and raises no OnChange.
    edit.OnKeyPress = [](TObject&, char& key) {
        if (key == 'x') key = 0;
        if (key == 'a') key = 'A';
    };
    edit.TypeChar('x');
    edit.TypeChar('a');
    EXPECT_EQ(edit.Text(), "A");
    EXPECT_EQ(changes, 1);

    edit.SetReadOnly(true);
    edit.TypeChar('b');
    edit.TypeChar('\b');
    EXPECT_EQ(edit.Text(), "A");
    edit.SetText("set by the program");  // read-only binds the user only
    EXPECT_EQ(edit.Text(), "set by the program");
    // The count rises from 1 to 2 because of SetText alone: a change by the program raises
    // OnChange, and the two refused keys raised none.
    EXPECT_EQ(changes, 2);
}

TEST_F(ControlsTest, EditSelectionIsClippedToTheTextAndResetBySetText) {
    TEdit& edit = form.Create<TEdit>("Edit", form);
    edit.SetText("12345");
    edit.SetSelStart(9);
    EXPECT_EQ(edit.SelStart(), 5);
    edit.SetSelStart(2);
    // From position 2 only three of the five characters remain, so a length of 10 is cut to 3.
    edit.SetSelLength(10);
    EXPECT_EQ(edit.SelLength(), 3);
    edit.SelectAll();
    EXPECT_EQ(edit.SelStart(), 0);
    EXPECT_EQ(edit.SelLength(), 5);
    edit.SetText("ab");
    // The old selection is dropped, not clipped; clipping 0 to 5 would have left both new
    // characters selected.
    EXPECT_EQ(edit.SelStart(), 0);
    EXPECT_EQ(edit.SelLength(), 0);
}

TEST_F(ControlsTest, PickOnlyListRaisesOnChangeOnlyForTheUsersPick) {
    TComboBox& list = form.Create<TComboBox>("List", form);
    std::vector<std::string> picks;
    list.OnChange = [&](TObject&) { picks.push_back(list.Text()); };
    list.SetItems({"a", "b", "c"});
    EXPECT_EQ(list.ItemIndex(), -1);
    EXPECT_EQ(list.Text(), "");
    list.SetItemIndex(1);
    EXPECT_EQ(list.Text(), "b");
    list.AddItem("d");  // keeps the selection
    EXPECT_EQ(list.ItemIndex(), 1);
    // An index outside the list clears the selection when the program sets it, unlike
    // SelectByUser(9) below, which leaves everything as it was.
    list.SetItemIndex(7);
    EXPECT_EQ(list.ItemIndex(), -1);

    list.SelectByUser(2);
    list.SelectByUser(9);  // no such entry: nothing happens
    list.SetEnabled(false);
    list.SelectByUser(0);  // a disabled list cannot be picked from
    // Only the pick of entry 2 was reported. The handler read "c" from the list, so the new index
    // is in place before OnChange is raised.
    EXPECT_EQ(picks, std::vector<std::string>{"c"});
    EXPECT_EQ(list.ItemIndex(), 2);

    list.ClearItems();
    EXPECT_TRUE(list.Items().empty());
    EXPECT_EQ(list.ItemIndex(), -1);
    EXPECT_EQ(list.Text(), "");
    EXPECT_EQ(picks.size(), 1u);
}

TEST_F(ControlsTest, ButtonClickRaisesOnClickThenSetsTheModalResult) {
    TButton& button = form.Create<TButton>("Button", form);
    std::vector<int> seen;
    // Records the form's result as the handler sees it. Both entries are mrNone although the
    // second click ends with mrOk, which shows that the handler runs before the result is set.
    button.OnClick = [&](TObject&) { seen.push_back(form.ModalResult()); };
    button.Click();
    EXPECT_EQ(form.ModalResult(), mrNone);
    button.SetModalResult(mrOk);
    button.Click();
    EXPECT_EQ(seen, (std::vector<int>{mrNone, mrNone}));
    EXPECT_EQ(form.ModalResult(), mrOk);

    // Clears the earlier mrOk, which would otherwise hide whether the disabled button still sets a
    // result.
    form.SetModalResult(mrNone);
    button.SetEnabled(false);
    button.Click();
    EXPECT_EQ(seen.size(), 2u);
    EXPECT_EQ(form.ModalResult(), mrNone);
}

TEST_F(ControlsTest, FormOwnsItsControlsInCreationOrder) {
    TGroupBox& group = form.Create<TGroupBox>("Group", form);
    TLabel& label = form.Create<TLabel>("Label", group);
    TEdit& edit = form.Create<TEdit>("Edit", group);
    // The form lists nested controls too, while a group lists its own children.
    EXPECT_EQ(form.AllControls(), (std::vector<TControl*>{&group, &label, &edit}));
    EXPECT_EQ(group.Children(), (std::vector<TControl*>{&label, &edit}));
    EXPECT_EQ(edit.Parent(), &group);
    EXPECT_EQ(edit.OwnerForm(), &form);
    EXPECT_EQ(form.FindControl("Edit"), &edit);
    EXPECT_EQ(form.FindControl("Missing"), nullptr);
    // Names are unique across the whole form: the first "Edit" sits in the group, and a second
    // directly on the form is still refused. The refused control must not stay in the list, hence
    // the count of 3 below.
    EXPECT_THROW(form.Create<TEdit>("Edit", form), Exception);
    EXPECT_EQ(form.AllControls().size(), 3u);
    EXPECT_EQ(edit.Handle(), nullptr);
}

TEST_F(ControlsTest, AutoSizeFitsTheClientAreaToTheTopLevelControls) {
    form.SetDesignBounds(433, 138, 449, 324);
    form.SetAutoSize(true);
    form.Create<TGroupBox>("Top", form).SetBounds(0, 0, 441, 105);
    TGroupBox& bottom = form.Create<TGroupBox>("Bottom", form);
    bottom.SetBounds(0, 232, 441, 65);
    form.Create<TEdit>("Inner", bottom).SetBounds(400, 50, 100, 100);  // inside: not counted
    // The size is the farthest right and bottom edge of the top-level controls: 0 + 441 and 232 +
    // 65 = 297. It replaces the design size of 449 by 324. Counting the inner edit would give 500
    // by 382.
    EXPECT_EQ(form.ClientWidth(), 441);
    EXPECT_EQ(form.ClientHeight(), 297);
}

}  // namespace
