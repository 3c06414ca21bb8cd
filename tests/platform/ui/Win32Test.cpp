// The Win32 backend with real windows under Wine: characters posted to the real EDIT reach the
// float edit's filter, focus changes run its validation, and the state goes back into the
// models when the form closes. Steps run from a thread timer inside the modal loop.
#include <windows.h>
#undef MessageBox

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "floatedit/FloatEdit.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Form.h"
#include "platform/ui/WindowNames.h"

namespace {

std::function<void()> pendingSteps;
TForm* runningForm = nullptr;

// A failed step must not leave the modal loop waiting for a user.
void CALLBACK Watchdog(HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(nullptr, id);
    if (!runningForm) return;
    ADD_FAILURE() << "the steps left the form open";
    runningForm->Close();
}

void CALLBACK RunSteps(HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(nullptr, id);
    auto steps = std::move(pendingSteps);
    pendingSteps = nullptr;
    if (steps) steps();
}

// Runs `steps` once the form's modal loop is running; they must end it.
int ShowModalAndRun(TForm& form, std::function<void()> steps) {
    pendingSteps = std::move(steps);
    runningForm = &form;
    SetTimer(nullptr, 0, 10, &RunSteps);
    const UINT_PTR watchdog = SetTimer(nullptr, 0, 20000, &Watchdog);
    const int result = form.ShowModal();
    KillTimer(nullptr, watchdog);
    runningForm = nullptr;
    return result;
}

// Finds a control's window as a host's driver does: by the name property's atom.
HWND FindByName(HWND form, const std::string& name) {
    struct Search {
        std::string name;
        HWND found = nullptr;
    } search{name};
    EnumChildWindows(
        form,
        [](HWND hwnd, LPARAM data) WINAPI -> BOOL {
            auto& s = *reinterpret_cast<Search*>(data);
            const auto atom = static_cast<ATOM>(
                reinterpret_cast<UINT_PTR>(GetPropA(hwnd, ui::kControlNameProperty)));
            char text[256] = {};
            if (atom && GlobalGetAtomNameA(atom, text, sizeof text) && s.name == text) {
                s.found = hwnd;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

std::string TextOf(HWND hwnd) {
    char text[256] = {};
    GetWindowTextA(hwnd, text, sizeof text);
    return text;
}

std::pair<int, int> SelectionOf(HWND hwnd) {
    DWORD start = 0, end = 0;
    SendMessageA(hwnd, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    return {static_cast<int>(start), static_cast<int>(end)};
}

void Type(HWND hwnd, const std::string& keys) {
    for (char key : keys) PostMessageA(hwnd, WM_CHAR, static_cast<unsigned char>(key), 1);
    Application().ProcessMessages();
}

void PressKey(HWND hwnd, WPARAM key) {
    PostMessageA(hwnd, WM_KEYDOWN, key, 1);
    Application().ProcessMessages();
}

struct BoxSeen {
    std::string text;
    HWND owner;
    bool operator==(const BoxSeen&) const = default;
};
std::vector<BoxSeen> answered;

// Presses OK in the next message box, from a timer that its own modal loop runs.
void AnswerNextMessageBox() {
    SetTimer(nullptr, 0, 200, [](HWND, UINT, UINT_PTR id, DWORD) WINAPI {
        KillTimer(nullptr, id);
        HWND box = FindWindowA("#32770", nullptr);
        if (!box) return;
        char text[256] = {};
        GetDlgItemTextA(box, 0xFFFF, text, sizeof text);
        answered.push_back({text, GetWindow(box, GW_OWNER)});
        PostMessageA(box, WM_COMMAND, IDOK, 0);
    });
}

class Win32FormTest : public ::testing::Test {
protected:
    Win32FormTest() {
        answered.clear();
        form.SetCaption("Float Edit Test");
        form.SetDesignBounds(50, 50, 300, 150);
        form.SetAutoSize(true);
        number.SetBounds(8, 8, 105, 21);
        number.SetText("0.00000");
        number.SetDigits(5);
        number.SetMin(-99999999.99999L);
        number.SetMax(99999999.99999L);
        other.SetBounds(8, 40, 105, 21);
    }
    HWND FormWindow() const { return static_cast<HWND>(form.Handle()); }

    TForm form{"TestForm"};
    TFloatEdit& number = form.Create<TFloatEdit>("Number", form);
    TEdit& other = form.Create<TEdit>("Other", form);
};

TEST_F(Win32FormTest, TypedCharactersPassTheFilterInTheRealEdit) {
    TButton& exit = form.Create<TButton>("Exit", form);
    exit.SetBounds(120, 40, 75, 25);
    exit.SetModalResult(mrOk);
    exit.SetCancel(true);

    const int result = ShowModalAndRun(form, [&] {
        HWND edit = FindByName(FormWindow(), "Number");
        HWND next = FindByName(FormWindow(), "Other");
        ASSERT_TRUE(edit && next) << "form window " << FormWindow();
        EXPECT_EQ(TextOf(FormWindow()), "Float Edit Test");
        EXPECT_EQ(GetFocus(), edit);  // the first tab stop
        EXPECT_TRUE(number.Focused());

        SendMessageA(edit, EM_SETSEL, 0, -1);
        Type(edit, "-12a.345678");  // the letter and the sixth decimal are discarded
        EXPECT_EQ(TextOf(edit), "-12.34567");
        EXPECT_EQ(SelectionOf(edit), std::make_pair(9, 9));
        Type(edit, "\b");
        EXPECT_EQ(TextOf(edit), "-12.3456");

        PressKey(edit, VK_TAB);  // through IsDialogMessage: accepted and re-formatted
        EXPECT_EQ(GetFocus(), next);
        EXPECT_EQ(TextOf(edit), "-12.34560");

        PostMessageA(edit, RegisterWindowMessageA(ui::kSetFocusMessage), 0, 0);  // as a driver does
        Application().ProcessMessages();
        EXPECT_EQ(GetFocus(), edit);
        SetWindowTextA(edit, "abc");  // text that never went through the filter
        SetFocus(next);
        Application().ProcessMessages();  // the focus comes back by a posted request
        EXPECT_EQ(GetFocus(), edit);
        EXPECT_EQ(TextOf(edit), "-12.34560");
        EXPECT_EQ(SelectionOf(edit), std::make_pair(0, 9));

        PressKey(edit, VK_ESCAPE);  // presses the Cancel button
    });
    EXPECT_EQ(result, mrOk);
    EXPECT_EQ(form.Handle(), nullptr);
    EXPECT_EQ(number.Text(), "-12.34560");  // the window's state is back in the model
    EXPECT_EQ(number.SelLength(), 9);
}

// Without a Cancel button, Escape reaches the float edit, which brings back its entry value.
TEST_F(Win32FormTest, EscapeWithoutCancelButtonRestoresTheEntryValue) {
    number.SetValue(7);
    const int result = ShowModalAndRun(form, [&] {
        HWND edit = FindByName(FormWindow(), "Number");
        SendMessageA(edit, EM_SETSEL, 0, -1);
        Type(edit, "42");
        EXPECT_EQ(TextOf(edit), "42");
        PressKey(edit, VK_ESCAPE);
        EXPECT_EQ(TextOf(edit), "7.00000");
        EXPECT_EQ(SelectionOf(edit), std::make_pair(0, 7));
        SendMessageA(FormWindow(), WM_CLOSE, 0, 0);
    });
    EXPECT_EQ(result, mrCancel);
}

// The report box of a rejected entry appears while the focus is moving; once it is answered
// the float edit has the focus again, showing its entry value.
TEST_F(Win32FormTest, RejectedEntryReportsAndKeepsTheFocus) {
    number.SetErrorMessage("Bad value");
    number.SetValue(3);
    const int result = ShowModalAndRun(form, [&] {
        HWND edit = FindByName(FormWindow(), "Number");
        HWND next = FindByName(FormWindow(), "Other");
        SendMessageA(edit, EM_SETSEL, 0, -1);
        Type(edit, "-");
        EXPECT_EQ(TextOf(edit), "-0");
        SetWindowTextA(edit, "");
        AnswerNextMessageBox();
        PressKey(edit, VK_TAB);
        Application().ProcessMessages();
        EXPECT_EQ(answered, (std::vector<BoxSeen>{{"Bad value", FormWindow()}}));
        EXPECT_EQ(GetFocus(), edit);
        EXPECT_EQ(TextOf(edit), "3.00000");
        EXPECT_NE(GetFocus(), next);
        SendMessageA(FormWindow(), WM_CLOSE, 0, 0);
    });
    EXPECT_EQ(result, mrCancel);
}

// Windows leaves no window with the focus when it disables the focused one; enabled again, the
// control has it back, unless the user has put it elsewhere meanwhile.
TEST_F(Win32FormTest, ADisabledFocusedControlHasTheFocusBackWhenEnabled) {
    TButton& go = form.Create<TButton>("Go", form);
    go.SetBounds(120, 8, 75, 25);
    const int result = ShowModalAndRun(form, [&] {
        HWND button = FindByName(FormWindow(), "Go");
        HWND edit = FindByName(FormWindow(), "Other");
        SetFocus(button);
        go.SetEnabled(false);
        EXPECT_EQ(GetFocus(), nullptr);
        go.SetEnabled(true);
        EXPECT_EQ(GetFocus(), button);

        go.SetEnabled(false);
        SetFocus(edit);  // a click elsewhere while the button is disabled
        go.SetEnabled(true);
        EXPECT_EQ(GetFocus(), edit);
        SendMessageA(FormWindow(), WM_CLOSE, 0, 0);
    });
    EXPECT_EQ(result, mrCancel);
}

// A quit request meant for the host's own loop ends the modal loop and is left for the host.
TEST_F(Win32FormTest, QuitDuringTheModalLoopIsPostedAgainForTheHost) {
    const int result = ShowModalAndRun(form, [] {
        PostQuitMessage(5);
        Application().ProcessMessages();  // sees it first: the loop must still end
    });
    EXPECT_EQ(result, mrCancel);
    MSG message;
    ASSERT_TRUE(PeekMessageA(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(message.wParam, 5u);
}

TEST_F(Win32FormTest, ListPicksButtonsAndMessageBoxesGoThroughTheModels) {
    TComboBox& list = form.Create<TComboBox>("List", form);
    list.SetBounds(120, 8, 100, 21);
    list.SetItems({"one", "two", "three"});
    list.SetItemIndex(0);
    TButton& go = form.Create<TButton>("Go", form);
    go.SetBounds(120, 40, 75, 25);
    go.SetModalResult(mrOk);
    std::string events;
    list.OnChange = [&](TObject&) { events += "change:" + list.Text() + " "; };
    go.OnClick = [&](TObject&) {
        events += "click ";
        throw EAssertionFailed("Handler", "unit", 7);
    };

    const int result = ShowModalAndRun(form, [&] {
        HWND combo = FindByName(FormWindow(), "List");
        HWND button = FindByName(FormWindow(), "Go");
        ASSERT_TRUE(combo && button) << "form window " << FormWindow();
        // A user's pick: the list changes, then tells its parent.
        SendMessageA(combo, CB_SETCURSEL, 2, 0);
        SendMessageA(FormWindow(), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(combo), CBN_SELCHANGE),
                     reinterpret_cast<LPARAM>(combo));
        EXPECT_EQ(list.ItemIndex(), 2);
        list.SetItemIndex(1);  // by the program: no OnChange
        EXPECT_EQ(SendMessageA(combo, CB_GETCURSEL, 0, 0), 1);

        // The escaped error is shown in a box owned by the form.
        AnswerNextMessageBox();
        SendMessageA(button, BM_CLICK, 0, 0);
        EXPECT_EQ(answered, (std::vector<BoxSeen>{{"Handler (unit, line 7)", FormWindow()}}));
    });
    EXPECT_EQ(result, mrOk);  // the click still closes the form after the error was shown
    EXPECT_EQ(events, "change:three click ");
    EXPECT_EQ(list.ItemIndex(), 1);
}

}  // namespace

namespace {

// A path edit shows its UTF-8 text in any language and gives it back whole; a character typed
// into it still passes the key filter, and an edit of ANSI text beside it keeps its bytes as
// before. (Typed characters come through the ANSI message loop, so only those of the code
// page can be typed; a path comes from the open dialog.)
TEST_F(Win32FormTest, APathEditShowsAndGivesBackEveryCharacter) {
    const std::string path = "Z:\\\xE6\x9D\xB1\xE4\xBA\xAC\\g\xC3\xBCterbahn_\xE6\x9D\xB1.shp";
    TEdit& shown = form.Create<TEdit>("Path", form);
    shown.SetBounds(8, 72, 250, 21);
    shown.SetUtf8Text(true);
    shown.SetText(path);
    other.SetText("Z\xFCrich");  // ANSI
    std::string filtered;
    shown.OnKeyPress = [&](TObject&, char& key) { filtered += key; };
    ShowModalAndRun(form, [&] {
        HWND window = FindByName(FormWindow(), "Path");
        wchar_t wide[256] = {};
        GetWindowTextW(window, wide, 256);
        EXPECT_EQ(std::wstring(wide), L"Z:\\\x6771\x4EAC\\g\xFCterbahn_\x6771.shp");
        EXPECT_EQ(shown.Text(), path);
        EXPECT_EQ(TextOf(FindByName(FormWindow(), "Other")), "Z\xFCrich");

        shown.SetText("");
        for (wchar_t c : {L'a', L'\xFC'}) PostMessageW(window, WM_CHAR, c, 1);
        Application().ProcessMessages();
        EXPECT_EQ(shown.Text(), "a\xC3\xBC");
        form.Close();
    });
    EXPECT_EQ(filtered, "a\xFC");          // the filter sees the code page's bytes
    EXPECT_EQ(shown.Text(), "a\xC3\xBC");  // kept in the model once the window is gone
}

}  // namespace
