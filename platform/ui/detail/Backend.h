#pragma once
// What the controls need of a windowing system. Two implementations: the headless one (no
// windows, state in the models) and the Win32 one (a peer window per control).
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/ui/Application.h"

class TForm;
class TOpenDialog;

namespace ui::detail {

// The window behind a control. Every control kind uses the part of this that it has.
class TPeer {
public:
    virtual ~TPeer() = default;
    virtual void* Handle() const = 0;
    virtual std::string Text() const = 0;
    virtual void SetText(const std::string& text) = 0;
    virtual bool Enabled() const = 0;
    virtual void SetEnabled(bool enabled) = 0;
    virtual void SetReadOnly(bool) {}
    // Start and length.
    virtual std::pair<int, int> Selection() const { return {0, 0}; }
    virtual void SetSelection(int /*start*/, int /*length*/) {}
    // The native edit's own handling of a typed character that the filter let through.
    virtual void InsertChar(char) {}
    virtual void SetItems(const std::vector<std::string>&) {}
    virtual int ItemIndex() const { return -1; }
    virtual void SetItemIndex(int) {}
    virtual bool Focused() const { return false; }
    virtual void SetFocus() {}
};

class TBackend {
public:
    virtual ~TBackend() = default;
    // Shows the form and runs until its ModalResult is set; the form's controls have peers
    // for that time only.
    virtual void RunModal(TForm& form) = 0;
    virtual void ShowMessageBox(const std::string& text, const std::string& caption) = 0;
    // The chosen file's full path, or nothing when the user cancels.
    virtual std::optional<std::string> OpenFile(const TOpenDialog& dialog) = 0;
    virtual void SetCursor(TCursor cursor) = 0;
    virtual void ProcessMessages() = 0;
    // A form's ModalResult was set: a backend waiting for messages wakes up.
    virtual void ModalResultChanged(TForm&) {}
};

TBackend& CurrentBackend();
void SetCurrentBackend(TBackend& backend);

}  // namespace ui::detail
