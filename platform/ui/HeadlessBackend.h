#pragma once
// The backend without windows: the default on Linux; a test under Wine selects it with
// Install(). Message boxes are recorded and answered OK, the open dialog answers from a queue,
// and ShowModal runs a driver that performs the user's actions.
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/detail/Backend.h"

class THeadlessBackend : public ui::detail::TBackend {
public:
    // Makes the headless backend the current one and returns it.
    static THeadlessBackend& Install();

    const std::vector<std::string>& MessageBoxes() const { return messageBoxes_; }
    void ClearMessageBoxes() { messageBoxes_.clear(); }
    std::function<void(const std::string&)> OnMessageBox;  // called per box, in order

    // What the next open dialogs return; nothing queued, or nullopt, means the user cancels.
    void QueueOpenDialogResult(std::optional<std::string> path);

    // ShowModal runs the driver: it performs the user's actions. When it returns and the form
    // is still open, the form is closed as by its close box.
    using TModalDriver = std::function<void(TForm&)>;
    void SetModalDriver(TModalDriver driver) { driver_ = std::move(driver); }

    std::function<void()> OnProcessMessages;  // called at every ProcessMessages
    int ProcessMessagesCount() const { return processMessagesCount_; }
    std::vector<TCursor> CursorHistory() const { return cursorHistory_; }

    // Forgets boxes, queued answers, driver, counters and observers.
    void Reset();

    void RunModal(TForm& form) override;
    void ShowMessageBox(const std::string& text, const std::string& caption) override;
    std::optional<std::string> OpenFile(const TOpenDialog& dialog) override;
    void SetCursor(TCursor cursor) override;
    void ProcessMessages() override;

private:
    std::vector<std::string> messageBoxes_;
    std::deque<std::optional<std::string>> openResults_;
    TModalDriver driver_;
    int processMessagesCount_ = 0;
    std::vector<TCursor> cursorHistory_;
};
