/*
 * Stands in for a windowing system by recording what the program shows and replaying prepared
 * answers. A test queues answers and sets a driver first; RunModal then runs that driver on the
 * form in the caller's own thread, with no message loop.
 */
#include "platform/ui/HeadlessBackend.h"

#include "platform/ui/Form.h"

THeadlessBackend& THeadlessBackend::Install() {
    // One instance for the whole program: installing again keeps its records, and only Reset
    // clears them.
    static THeadlessBackend backend;
    ui::detail::SetCurrentBackend(backend);
    return backend;
}

void THeadlessBackend::QueueOpenDialogResult(std::optional<std::string> path) {
    openResults_.push_back(std::move(path));
}

void THeadlessBackend::Reset() {
    messageBoxes_.clear();
    openResults_.clear();
    driver_ = nullptr;
    processMessagesCount_ = 0;
    cursorHistory_.clear();
    OnMessageBox = nullptr;
    OnProcessMessages = nullptr;
}

void THeadlessBackend::RunModal(TForm& form) {
    form.SelectNext(true);  // the first tab stop has the focus when a form appears
    if (driver_) driver_(form);
    // Guarantees a result, so ShowModal returns even without a driver.
    if (form.ModalResult() == mrNone) form.Close();
}

void THeadlessBackend::ShowMessageBox(const std::string& text, const std::string&) {
    // Recorded before the observer runs, so it already finds this box in MessageBoxes().
    messageBoxes_.push_back(text);
    if (OnMessageBox) OnMessageBox(text);
}

std::optional<std::string> THeadlessBackend::OpenFile(const TOpenDialog&) {
    if (openResults_.empty()) return std::nullopt;
    // Each call uses up one answer, and a queued nullopt cancels just that call.
    auto result = std::move(openResults_.front());
    openResults_.pop_front();
    return result;
}

void THeadlessBackend::SetCursor(TCursor cursor) { cursorHistory_.push_back(cursor); }

void THeadlessBackend::ProcessMessages() {
    ++processMessagesCount_;
    if (OnProcessMessages) OnProcessMessages();
}
