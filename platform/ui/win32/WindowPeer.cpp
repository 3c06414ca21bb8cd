/*
 * Gives each wrapped window a peer object and routes the window's messages to it. The constructor
 * enters the peer in the process-wide table, Subclass() puts PeerWindowProc in front of the
 * window's own procedure, and that procedure looks the peer up and calls its OnMessage. What a
 * peer leaves alone goes through DefaultProc to the saved procedure. Input peers also report focus
 * changes to their form.
 */
#include "platform/ui/win32/WindowPeer.h"

#include <algorithm>
#include <unordered_map>

#include "platform/rtl/FileStream.h"
#include "platform/ui/WinControl.h"
#include "platform/ui/WindowNames.h"
#include "platform/ui/win32/FormPeer.h"

namespace ui::detail::win32 {
namespace {

std::string WindowText(HWND hwnd) {
    const int length = GetWindowTextLengthA(hwnd);
    // One extra character leaves room for the terminating zero; the resize then trims to the count
    // really copied, as the length asked for beforehand may be larger.
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    text.resize(static_cast<std::size_t>(GetWindowTextA(hwnd, text.data(), length + 1)));
    return text;
}

std::string WindowTextUtf8(HWND hwnd) {
    const int length = GetWindowTextLengthW(hwnd);
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    text.resize(static_cast<std::size_t>(GetWindowTextW(hwnd, text.data(), length + 1)));
    return rtl::Utf8Path(text);
}

// Every message of every control asks which peer its window belongs to, so this is a table of
// the process rather than a window property: under Wine reading a property is a round trip to
// its server (about 20 us), which an import paid several times per record. Only the
// user-interface thread uses it.
std::unordered_map<HWND, TWindowPeer*>& PeerTable() {
    static std::unordered_map<HWND, TWindowPeer*> table;
    return table;
}

}  // namespace

HINSTANCE ModuleInstance() {
    HMODULE module = nullptr;
    // Looking the module up by an address inside it gives a DLL its own handle, not that of the
    // executable that loaded it. The reference count is untouched, so there is nothing to free.
    GetModuleHandleExA(
        GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
        reinterpret_cast<LPCSTR>(&ModuleInstance), &module);
    return module;
}

HFONT DialogFont() {
    // A negative height asks for character height without internal leading: 8 points at 96 DPI is
    // 8 * 96 / 72 = 10.67, rounded to 11 pixels. The font is made once and shared, so callers must
    // not delete it.
    static HFONT font = CreateFontA(-11, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                                    OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                                    DEFAULT_PITCH | FF_SWISS, "Tahoma");
    return font;
}

UINT TakeFocusMessage() {
    static const UINT message = RegisterWindowMessageA(kSetFocusMessage);
    return message;
}

std::wstring AnsiToWide(const std::string& text) {
    if (text.empty()) return {};
    // With an explicit length no terminator is counted, so "abc" measures 3 and the second call
    // fills exactly that many.
    const int length = MultiByteToWideChar(CP_ACP, 0, text.data(), int(text.size()), nullptr, 0);
    std::wstring wide(std::size_t(length), L'\0');
    MultiByteToWideChar(CP_ACP, 0, text.data(), int(text.size()), wide.data(), length);
    return wide;
}

SIZE CaptionSize(const std::string& text) {
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, DialogFont());
    SIZE size{0, 0};
    GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &size);
    TEXTMETRICA metrics{};
    GetTextMetricsA(dc, &metrics);
    // The height comes from the font, not the text, so an empty caption is still one line high,
    // and at least one pixel wide.
    size.cy = metrics.tmHeight;
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    size.cx = std::max<LONG>(1, size.cx);
    return size;
}

// A window subclassed through SetWindowLongPtrW is a Unicode window, and its default
// procedure must be the wide one; the form's class and the other controls are ANSI.
LRESULT CALLBACK PeerWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (TWindowPeer* peer = TWindowPeer::Of(hwnd)) return peer->OnMessage(message, wParam, lParam);
    return IsWindowUnicode(hwnd) ? DefWindowProcW(hwnd, message, wParam, lParam)
                                 : DefWindowProcA(hwnd, message, wParam, lParam);
}

TWindowPeer::TWindowPeer(HWND hwnd, const std::string& name, TFormPeer* form, bool unicode)
    : hwnd_(hwnd), form_(form), unicode_(unicode) {
    // The property holds a global atom for the name, which stays readable from other processes;
    // the destructor gives it back.
    SetPropA(hwnd_, kControlNameProperty,
             reinterpret_cast<HANDLE>(static_cast<UINT_PTR>(GlobalAddAtomA(name.c_str()))));
    PeerTable()[hwnd_] = this;
}

TWindowPeer::~TWindowPeer() {
    // The order matters: with the old procedure restored and the table entry gone, the messages
    // DestroyWindow sends cannot reach this half-destroyed peer.
    if (original_ && unicode_)
        SetWindowLongPtrW(hwnd_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(original_));
    else if (original_)
        SetWindowLongPtrA(hwnd_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(original_));
    PeerTable().erase(hwnd_);
    if (auto atom =
            static_cast<ATOM>(reinterpret_cast<UINT_PTR>(RemovePropA(hwnd_, kControlNameProperty))))
        GlobalDeleteAtom(atom);
    DestroyWindow(hwnd_);
}

TWindowPeer* TWindowPeer::Of(HWND hwnd) {
    if (!hwnd) return nullptr;
    const auto& table = PeerTable();
    // find, unlike operator[], adds no null entry when asked about a foreign window.
    const auto found = table.find(hwnd);
    return found == table.end() ? nullptr : found->second;
}

std::string TWindowPeer::Text() const {
    return unicode_ ? WindowTextUtf8(hwnd_) : WindowText(hwnd_);
}

void TWindowPeer::SetText(const std::string& text) {
    if (unicode_)
        SetWindowTextW(hwnd_, rtl::WidePath(text).c_str());
    else
        SetWindowTextA(hwnd_, text.c_str());
}

void TWindowPeer::Subclass() {
    const auto proc = reinterpret_cast<LONG_PTR>(&PeerWindowProc);
    original_ = reinterpret_cast<WNDPROC>(unicode_ ? SetWindowLongPtrW(hwnd_, GWLP_WNDPROC, proc)
                                                   : SetWindowLongPtrA(hwnd_, GWLP_WNDPROC, proc));
}

LRESULT TWindowPeer::DefaultProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (!original_)
        return unicode_ ? DefWindowProcW(hwnd_, message, wParam, lParam)
                        : DefWindowProcA(hwnd_, message, wParam, lParam);
    // The saved value may be a special handle and not a plain address, so it must go through
    // CallWindowProc and never be called directly.
    return unicode_ ? CallWindowProcW(original_, hwnd_, message, wParam, lParam)
                    : CallWindowProcA(original_, hwnd_, message, wParam, lParam);
}

TInputPeer::TInputPeer(HWND hwnd, TWinControl& control, TFormPeer& form, bool unicode)
    : TWindowPeer(hwnd, control.Name(), &form, unicode), control_(control) {
    Subclass();
}

void TInputPeer::SetEnabled(bool enabled) {
    TWindowPeer::SetEnabled(enabled);
    if (enabled) Form()->Reenabled(*this);
}

void TInputPeer::SetFocus() {
    // During a focus change the request is posted, so it is carried out by TakeFocus from the
    // message queue later.
    if (Form()->ChangingFocus())
        PostMessageA(Window(), TakeFocusMessage(), 0, 0);
    else
        ::SetFocus(Window());
}

LRESULT TInputPeer::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_SETFOCUS: {
        // The control finishes its own focus handling before the form hears of it.
        const LRESULT result = DefaultProc(message, wParam, lParam);
        Form()->FocusArrived(*this);
        return result;
    }
    case WM_KILLFOCUS: {
        const LRESULT result = DefaultProc(message, wParam, lParam);
        // For this message wParam is the window gaining the focus, or null if there is none.
        Form()->FocusLeaving(*this, reinterpret_cast<HWND>(wParam));
        return result;
    }
    default:
        // The number is registered at run time, so it cannot be a case label.
        if (message == TakeFocusMessage()) {
            TakeFocus();
            return 0;
        }
        return DefaultProc(message, wParam, lParam);
    }
}

}  // namespace ui::detail::win32
