// Application services and the headless backend: modal runs, message boxes, escaped errors,
// the busy cursor, pending messages and the open dialog.
#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/rtl/Exceptions.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Form.h"
#include "platform/ui/HeadlessBackend.h"
#include "platform/ui/OpenDialog.h"

namespace {

class ApplicationTest : public ::testing::Test {
protected:
    // Googletest builds a new fixture for each test, so Reset runs before every body. The exact
    // counts and histories expected below rely on that clean start.
    ApplicationTest() : ui(THeadlessBackend::Install()) { ui.Reset(); }
    THeadlessBackend& ui;
};

TEST_F(ApplicationTest, ShowModalRunsTheDriverUntilAButtonClosesTheForm) {
    TForm form("Form");
    TEdit& first = form.Create<TEdit>("First", form);
    TButton& exit = form.Create<TButton>("Exit", form);
    exit.SetModalResult(mrOk);
    bool focusedAtStart = false;
    // The driver plays the user while ShowModal is running. Focus has to be sampled in here,
    // because the form no longer shows once ShowModal returns.
    ui.SetModalDriver([&](TForm& shown) {
        EXPECT_EQ(&shown, &form);
        EXPECT_TRUE(shown.Showing());
        focusedAtStart = first.Focused();
        exit.Click();
    });
    EXPECT_EQ(form.ShowModal(), mrOk);
    EXPECT_TRUE(focusedAtStart);
    EXPECT_FALSE(form.Showing());

    // A driver that leaves the form open: the close box ends the run.
    ui.SetModalDriver([](TForm&) {});
    // The mrOk of the first run must not linger: the same form, shown again and left open, reports
    // mrCancel.
    EXPECT_EQ(form.ShowModal(), mrCancel);
}

TEST_F(ApplicationTest, ErrorEscapingAHandlerIsShownAndTheRunGoesOn) {
    TForm form("Form");
    TButton& fails = form.Create<TButton>("Fails", form);
    int clicks = 0;
    fails.OnClick = [&](TObject&) {
        ++clicks;
        // The error must stop inside Click. If it came through to the driver, the second click
        // would never happen and clicks would stay at 1.
        throw EAssertionFailed("Handler", "unit", 7);
    };
    ui.SetModalDriver([&](TForm& shown) {
        fails.Click();
        EXPECT_EQ(shown.ModalResult(), mrNone);  // still open
        fails.Click();
        shown.Close();
    });
    EXPECT_EQ(form.ShowModal(), mrCancel);
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(ui.MessageBoxes(), (std::vector<std::string>(2, "Handler (unit, line 7)")));
}

TEST_F(ApplicationTest, HandleExceptionShowsTheTextOfEachKindOfError) {
    std::vector<std::string> observed;
    ui.OnMessageBox = [&](const std::string& text) { observed.push_back(text); };
    Application().Dispatch([] { throw Exception("E0115 Cannot open file"); });
    Application().Dispatch([] { throw EAssertionFailed("Other", "unit", 12); });
    Application().Dispatch([] { throw std::runtime_error("plain"); });
    // An int carries no message to show, so this one ends as "Unknown error".
    Application().Dispatch([] { throw 42; });
    // A call that throws nothing adds no box: five dispatches, four texts.
    Application().Dispatch([] {});
    const std::vector<std::string> expected{"E0115 Cannot open file", "Other (unit, line 12)",
                                            "plain", "Unknown error"};
    EXPECT_EQ(ui.MessageBoxes(), expected);
    EXPECT_EQ(observed, expected);
    ui.ClearMessageBoxes();
    EXPECT_TRUE(ui.MessageBoxes().empty());
}

TEST_F(ApplicationTest, BusyCursorIsRestoredOnEveryPath) {
    try {
        // Declared inside the try block, so unwinding destroys it before the handler is entered
        // and the cursor is already back when checked.
        TBusyCursor busy;
        EXPECT_EQ(Application().Cursor(), crHourGlass);
        throw std::runtime_error("import failed");
    } catch (const std::runtime_error&) {}
    EXPECT_EQ(Application().Cursor(), crDefault);
    // Exactly two entries: one change on entry and one on the way out.
    EXPECT_EQ(ui.CursorHistory(), (std::vector<TCursor>{crHourGlass, crDefault}));
}

TEST_F(ApplicationTest, ProcessMessagesCountsAndCallsTheHook) {
    int calls = 0;
    ui.OnProcessMessages = [&] { ++calls; };
    Application().ProcessMessages();
    Application().ProcessMessages();
    EXPECT_EQ(ui.ProcessMessagesCount(), 2);
    EXPECT_EQ(calls, 2);
}

TEST_F(ApplicationTest, OpenDialogAnswersFromTheQueueAndCancelsWhenItIsEmpty) {
    TOpenDialog dialog;
    dialog.SetFilter("ArcView SHP File (*.SHP)|*.shp");
    dialog.SetOptions({TOpenDialog::ofHideReadOnly, TOpenDialog::ofFileMustExist});
    EXPECT_TRUE(dialog.HasOption(TOpenDialog::ofFileMustExist));
    EXPECT_FALSE(dialog.HasOption(TOpenDialog::ofNoChangeDir));

    ui.QueueOpenDialogResult("/data/roads.shp");
    // A queued nullopt is a cancel by the user. The third Execute finds the queue empty and gives
    // the same false, so a test that queues too little sees a cancel.
    ui.QueueOpenDialogResult(std::nullopt);
    EXPECT_TRUE(dialog.Execute());
    EXPECT_EQ(dialog.FileName(), "/data/roads.shp");
    EXPECT_FALSE(dialog.Execute());
    EXPECT_EQ(dialog.FileName(), "/data/roads.shp");  // a cancel keeps the last choice
    EXPECT_FALSE(dialog.Execute());
}

}  // namespace
