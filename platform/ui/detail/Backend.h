#pragma once
// What the controls need of a windowing system. Two implementations: the headless one (no
// windows, state in the models) and the Win32 one (a peer window per control).
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/ui/Application.h"

class TButton;
class TComboBox;
class TEdit;
class TForm;
class TGroupBox;
class TLabel;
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

// What a backend with windows implements to make the window of each kind of control: a
// control calls the overload for its kind (TControl::MakePeer), so the backend never asks
// which kind a control is.
class TPeerMaker {
public:
    virtual void Make(TLabel& label) = 0;
    virtual void Make(TGroupBox& group) = 0;
    virtual void Make(TEdit& edit) = 0;
    virtual void Make(TComboBox& list) = 0;
    virtual void Make(TButton& button) = 0;

protected:
    ~TPeerMaker() = default;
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

// The current backend: the default one until a program (a test) sets another.
TBackend& CurrentBackend();
void SetCurrentBackend(TBackend& backend);
// Defined by the backend that the library is built with: real windows on Windows, the
// headless backend elsewhere.
TBackend& DefaultBackend();

}  // namespace ui::detail
