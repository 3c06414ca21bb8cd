#pragma once
// What the peers of every kind share: one window, found by the name property from outside and
// by the peer table from inside, its messages through the one window procedure; and the window
// of a control that takes the focus. Each kind's peer lives in a file of its own, with its
// creation and its notifications; the form's peer (FormPeer.h) makes them.
#include <windows.h>
#undef MessageBox

#include <string>

#include "platform/ui/detail/Backend.h"

class TWinControl;

namespace ui::detail::win32 {

class TFormPeer;

HINSTANCE ModuleInstance();
// The 8-point sans-serif dialog face at 96 DPI.
HFONT DialogFont();
// Moves the focus to the window it is posted to: how the focus is taken back from inside a
// focus change (once that change is over), and how a driver on another thread moves it.
UINT TakeFocusMessage();
// Text of the ANSI code page, which every control but a path edit holds, as UTF-16.
std::wstring AnsiToWide(const std::string& text);
// A label without a size is as large as its caption, in the dialog font.
SIZE CaptionSize(const std::string& text);
// Whether the program shows the busy cursor (the backend's state, which the form's window
// keeps up while the pointer moves over it).
bool BusyCursorShown();

// The one procedure of every window of ours: the form's class and every subclassed control.
// Messages that arrive while a window is being made or destroyed, before or after its peer is
// in the table, go to the default procedure.
LRESULT CALLBACK PeerWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

class TWindowPeer : public TPeer {
public:
    // `form` is the form whose child the window is; nullptr for the form's own window.
    TWindowPeer(HWND hwnd, const std::string& name, TFormPeer* form, bool unicode);
    ~TWindowPeer() override;

    // The peer of a window of ours, or nullptr.
    static TWindowPeer* Of(HWND hwnd);

    HWND Window() const { return hwnd_; }
    TFormPeer* Form() const { return form_; }
    void* Handle() const override { return hwnd_; }
    std::string Text() const override;
    void SetText(const std::string& text) override;
    bool Enabled() const override { return IsWindowEnabled(hwnd_) != FALSE; }
    void SetEnabled(bool enabled) override { EnableWindow(hwnd_, enabled ? TRUE : FALSE); }

    // A message to the window; what a peer does not handle goes on to the window's own
    // procedure.
    virtual LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
        return DefaultProc(message, wParam, lParam);
    }
    // A notification the window sent its form (the high word of WM_COMMAND's wParam).
    virtual void Command(int /*code*/) {}

protected:
    // Routes the window's messages through OnMessage.
    void Subclass();
    LRESULT DefaultProc(UINT message, WPARAM wParam, LPARAM lParam);
    bool Unicode() const { return unicode_; }
    WNDPROC Original() const { return original_; }

private:
    HWND hwnd_;
    TFormPeer* form_;
    bool unicode_;
    WNDPROC original_ = nullptr;
};

// The window of a control that takes the focus and input: subclassed, it tells its form when
// the focus arrives and leaves, and takes the focus when it is posted TakeFocusMessage().
class TInputPeer : public TWindowPeer {
public:
    TInputPeer(HWND hwnd, TWinControl& control, TFormPeer& form, bool unicode);

    void SetEnabled(bool enabled) override;
    bool Focused() const override { return GetFocus() == Window(); }
    void SetFocus() override;
    LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

    TWinControl& Control() const { return control_; }

protected:
    // Taking the focus as the Tab key gives it.
    virtual void TakeFocus() { ::SetFocus(Window()); }

private:
    TWinControl& control_;
};

}  // namespace ui::detail::win32
