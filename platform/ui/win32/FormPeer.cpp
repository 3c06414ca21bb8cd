#include "platform/ui/win32/FormPeer.h"

#include <utility>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FileStream.h"
#include "platform/rtl/SystemError.h"
#include "platform/ui/Button.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Form.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/Label.h"

namespace ui::detail::win32 {
namespace {

const char kFormClass[] = "OrvForm";
// Well above IDCANCEL (2), so no control's window answers to the id that a dialog's Escape key
// sends.
constexpr int kFirstControlId = 1000;

}  // namespace

TFormPeer::TFormPeer(TForm& form, HWND owner)
    : TWindowPeer(CreateFormWindow(form, owner), form.Name(), nullptr, false),
      form_(form),
      nextId_(kFirstControlId) {
    SendMessageA(Window(), WM_SETFONT, reinterpret_cast<WPARAM>(DialogFont()), FALSE);
}

void TFormPeer::CreateControls() {
    nextId_ = kFirstControlId;
    groups_.clear();
    for (TControl* control : form_.AllControls()) {
        control->MakePeer(*this);
        // CreateChild reads nextId_ during MakePeer, so it advances only afterwards: the third
        // control's window gets id 1002.
        ++nextId_;
    }
    // Group boxes go beneath the controls they frame, later ones above earlier ones, so
    // an inner group box is painted over its outer one and never over a control.
    for (auto it = groups_.rbegin(); it != groups_.rend(); ++it)
        SetWindowPos(*it, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void TFormPeer::DestroyControls() {
    // Set before any window goes: destroying the focused one moves the focus, which would
    // otherwise run Exit and Enter on controls being torn down.
    closing_ = true;
    const auto& all = form_.AllControls();
    for (auto it = all.rbegin(); it != all.rend(); ++it) (*it)->DetachPeer();
}

void TFormPeer::FocusArrived(TInputPeer& peer) {
    if (closing_ || logical_ == &peer.Control()) return;
    ++focusDepth_;
    // There is an old control here only if FocusLeaving kept it while another window had the
    // focus; on a direct move it has already had its Exit.
    TWinControl* old = std::exchange(logical_, &peer.Control());
    if (old) old->Exit();
    peer.Control().Enter();
    --focusDepth_;
}

void TFormPeer::FocusLeaving(TInputPeer& peer, HWND next) {
    if (closing_ || logical_ != &peer.Control()) return;
    const TWindowPeer* nextPeer = TWindowPeer::Of(next);
    // The form's own window has a null Form(), so focus passing to it also leaves logical_
    // unchanged.
    if (!nextPeer || nextPeer->Form() != this) return;  // another window: keep it
    ++focusDepth_;
    // Cleared before Exit, so the FocusArrived that follows finds no old control and does not run
    // Exit a second time.
    logical_ = nullptr;
    peer.Control().Exit();
    --focusDepth_;
}

void TFormPeer::Reenabled(TInputPeer& peer) {
    if (closing_ || logical_ != &peer.Control()) return;
    if (GetActiveWindow() == Window() && GetFocus() == nullptr) ::SetFocus(peer.Window());
}

HWND TFormPeer::CreateFormWindow(TForm& form, HWND owner) {
    RegisterFormClass();
    const DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU;
    const DWORD exStyle = WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT | WS_EX_WINDOWEDGE;
    int width = form.Width(), height = form.Height();
    if (form.AutoSize() || width <= 0 || height <= 0) {
        RECT frame{0, 0, form.ClientWidth(), form.ClientHeight()};
        AdjustWindowRectEx(&frame, style, FALSE, exStyle);
        width = frame.right - frame.left;
        height = frame.bottom - frame.top;
    }
    HWND hwnd =
        CreateWindowExA(exStyle, kFormClass, form.Caption().c_str(), style, form.Left(), form.Top(),
                        width, height, owner, nullptr, ModuleInstance(), nullptr);
    if (!hwnd)
        throw Exception("Cannot create the window of " + form.Name() + ": " +
                        rtl::LastSystemErrorText());
    return hwnd;
}

void TFormPeer::RegisterFormClass() {
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    // The class is shared by all forms of the module, so only the first one registers it.
    if (GetClassInfoExA(ModuleInstance(), kFormClass, &wc)) return;
    wc.cbSize = sizeof wc;
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = &PeerWindowProc;
    wc.hInstance = ModuleInstance();
    wc.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1));
    wc.lpszClassName = kFormClass;
    RegisterClassExA(&wc);
}

TFormPeer::TPlace TFormPeer::PlaceOf(const TControl& control) const {
    TPlace place{control.Left(), control.Top(), control.Width(), control.Height(), WS_CHILD};
    bool visible = control.Visible();
    for (const TControl* p = control.Parent(); p && p != &form_; p = p->Parent()) {
        place.Left += p->Left();
        place.Top += p->Top();
        visible = visible && p->Visible();
    }
    if (visible) place.Style |= WS_VISIBLE;
    if (!control.Enabled()) place.Style |= WS_DISABLED;
    return place;
}

HWND TFormPeer::CreateChild(const TControl& control, const char* windowClass,
                            const std::string& text, TPlace place, DWORD exStyle, bool unicode) {
    const auto menu = reinterpret_cast<HMENU>(static_cast<INT_PTR>(nextId_));
    HWND hwnd = unicode ? CreateWindowExW(exStyle, AnsiToWide(windowClass).c_str(),
                                          rtl::WidePath(text).c_str(), place.Style, place.Left,
                                          place.Top, place.Width, place.Height, Window(), menu,
                                          ModuleInstance(), nullptr)
                        : CreateWindowExA(exStyle, windowClass, text.c_str(), place.Style,
                                          place.Left, place.Top, place.Width, place.Height,
                                          Window(), menu, ModuleInstance(), nullptr);
    if (!hwnd)
        throw Exception("Cannot create the window of " + control.Name() + ": " +
                        rtl::LastSystemErrorText());
    SendMessageA(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(DialogFont()), FALSE);
    return hwnd;
}

void TFormPeer::Make(TLabel& label) { label.AttachPeer(CreatePeer(label, *this)); }
void TFormPeer::Make(TGroupBox& group) {
    group.AttachPeer(CreatePeer(group, *this));
    groups_.push_back(static_cast<HWND>(group.Handle()));
}
void TFormPeer::Make(TEdit& edit) { edit.AttachPeer(CreatePeer(edit, *this)); }
void TFormPeer::Make(TComboBox& list) { list.AttachPeer(CreatePeer(list, *this)); }
void TFormPeer::Make(TButton& button) { button.AttachPeer(CreatePeer(button, *this)); }

void TFormPeer::OnCommand(WPARAM wParam, LPARAM lParam) {
    // A control's notification carries its window in lParam. Escape, translated by
    // IsDialogMessage, arrives as IDCANCEL with no window, since no control has that id.
    if (TWindowPeer* peer = TWindowPeer::Of(reinterpret_cast<HWND>(lParam)))
        peer->Command(HIWORD(wParam));
    else if (LOWORD(wParam) == IDCANCEL)
        form_.Escape();
}

LRESULT TFormPeer::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_COMMAND:
        if (!closing_) OnCommand(wParam, lParam);
        return 0;
    case WM_CLOSE: form_.Close(); return 0;
    case WM_ACTIVATE:
        // Coming back from a message box or another program: the focused control gets the
        // focus again, without a new Enter.
        if (LOWORD(wParam) != WA_INACTIVE && logical_ && logical_->Handle()) {
            ::SetFocus(static_cast<HWND>(logical_->Handle()));
            // The default procedure is skipped because it would move the focus to the form's
            // window itself.
            return 0;
        }
        break;
    case WM_SETCURSOR:
        if (BusyCursorShown()) {
            ::SetCursor(LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_WAIT)));
            // A child's default procedure offers WM_SETCURSOR to its parent first, and TRUE stops
            // it there, so the wait cursor also shows over controls.
            return TRUE;
        }
        break;
    default: break;
    }
    return DefaultProc(message, wParam, lParam);
}

}  // namespace ui::detail::win32
