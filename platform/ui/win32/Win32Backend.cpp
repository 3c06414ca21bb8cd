#include "platform/ui/win32/Win32Backend.h"

// Peers are children of the form's window, placed at the form position of their layout
// position (a group box's children are offset by the group box), so that every WM_COMMAND
// reaches the form directly and IsDialogMessage sees one flat tab order: the creation order.
#include <windows.h>
#include <commdlg.h>
#undef MessageBox

#include <algorithm>
#include <unordered_map>
#include <vector>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FileStream.h"
#include "platform/ui/Button.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Form.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/Label.h"
#include "platform/ui/OpenDialog.h"
#include "platform/ui/WindowNames.h"

namespace ui::detail {
namespace {

const char kFormClass[] = "OrvForm";
const char* const kNameProp = kControlNameProperty;

// Moves the focus to the window it is posted to: how the focus is taken back from inside a
// focus change (once that change is over), and how a driver on another thread moves it.
UINT TakeFocusMessage() {
    static const UINT message = RegisterWindowMessageA(kSetFocusMessage);
    return message;
}
constexpr int kFirstControlId = 1000;
// The drop-down part of a pick-only list.
constexpr int kDropDownHeight = 200;

HINSTANCE ModuleInstance() {
    HMODULE module = nullptr;
    GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                           GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCSTR>(&ModuleInstance), &module);
    return module;
}

// The 8-point sans-serif dialog face at 96 DPI.
HFONT DialogFont() {
    static HFONT font = CreateFontA(-11, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                                    OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                                    DEFAULT_PITCH | FF_SWISS, "Tahoma");
    return font;
}

std::string WindowText(HWND hwnd) {
    const int length = GetWindowTextLengthA(hwnd);
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    text.resize(static_cast<std::size_t>(GetWindowTextA(hwnd, text.data(), length + 1)));
    return text;
}

// Text of the ANSI code page, which every control but a path edit holds, as UTF-16.
std::wstring AnsiToWide(const std::string& text) {
    if (text.empty()) return {};
    const int length = MultiByteToWideChar(CP_ACP, 0, text.data(), int(text.size()), nullptr, 0);
    std::wstring wide(std::size_t(length), L'\0');
    MultiByteToWideChar(CP_ACP, 0, text.data(), int(text.size()), wide.data(), length);
    return wide;
}

// A character typed into a Unicode window as the one ANSI byte that the models' key handling
// takes, or 0 when the ANSI code page has no such byte for it.
char AnsiChar(wchar_t c) {
    if (c < 0x80) return char(c);
    char byte = 0;
    BOOL lost = FALSE;
    const int n = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, &c, 1, &byte, 1, nullptr, &lost);
    return n == 1 && !lost ? byte : 0;
}

wchar_t WideChar(char c) {
    wchar_t wide = 0;
    MultiByteToWideChar(CP_ACP, 0, &c, 1, &wide, 1);
    return wide;
}

std::string WindowTextUtf8(HWND hwnd) {
    const int length = GetWindowTextLengthW(hwnd);
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    text.resize(static_cast<std::size_t>(GetWindowTextW(hwnd, text.data(), length + 1)));
    return rtl::Utf8Path(text);
}

// A label without a size is as large as its caption, in the dialog font.
SIZE CaptionSize(const std::string& text) {
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, DialogFont());
    SIZE size{0, 0};
    GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &size);
    TEXTMETRICA metrics{};
    GetTextMetricsA(dc, &metrics);
    size.cy = metrics.tmHeight;
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    size.cx = std::max<LONG>(1, size.cx);
    return size;
}

class TFormWindow;
class TWin32Backend;
TWin32Backend& Backend();

LRESULT CALLBACK ControlProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK ControlProcW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// An edit whose text is UTF-8 has a Unicode window, so that a path in any language is shown
// and read back whole; every other control keeps an ANSI window and the code page's bytes.
bool HasUnicodeWindow(const TControl& control) {
    return control.Kind() == TControlKind::Edit && static_cast<const TEdit&>(control).Utf8Text();
}

class TControlPeer;
// Which peer a control window belongs to. Every message of every control asks, so this is a
// table of the process rather than a window property: under Wine reading a property is a
// round trip to its server (about 20 us), which an import paid several times per record.
// Only the user-interface thread uses it.
std::unordered_map<HWND, TControlPeer*>& PeerTable() {
    static std::unordered_map<HWND, TControlPeer*> table;
    return table;
}

// The window of one control.
class TControlPeer : public TPeer {
public:
    TControlPeer(HWND hwnd, TControl& control, TFormWindow& form, bool subclass)
        : hwnd_(hwnd), control_(control), form_(form), unicode_(HasUnicodeWindow(control)) {
        SetPropA(hwnd_, kNameProp,
                 reinterpret_cast<HANDLE>(static_cast<UINT_PTR>(GlobalAddAtomA(control.Name().c_str()))));
        PeerTable()[hwnd_] = this;
        if (subclass && unicode_)
            original_ = reinterpret_cast<WNDPROC>(
                SetWindowLongPtrW(hwnd_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&ControlProcW)));
        else if (subclass)
            original_ = reinterpret_cast<WNDPROC>(
                SetWindowLongPtrA(hwnd_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&ControlProc)));
    }
    ~TControlPeer() override {
        if (original_ && unicode_)
            SetWindowLongPtrW(hwnd_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(original_));
        else if (original_)
            SetWindowLongPtrA(hwnd_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(original_));
        PeerTable().erase(hwnd_);
        if (auto atom = static_cast<ATOM>(reinterpret_cast<UINT_PTR>(RemovePropA(hwnd_, kNameProp))))
            GlobalDeleteAtom(atom);
        DestroyWindow(hwnd_);
    }

    void* Handle() const override { return hwnd_; }
    std::string Text() const override { return unicode_ ? WindowTextUtf8(hwnd_) : WindowText(hwnd_); }
    void SetText(const std::string& text) override {
        if (unicode_)
            SetWindowTextW(hwnd_, rtl::WidePath(text).c_str());
        else
            SetWindowTextA(hwnd_, text.c_str());
        // The caret goes to the start, as it does in a control without a window.
        if (control_.Kind() == TControlKind::Edit) SendMessageA(hwnd_, EM_SETSEL, 0, 0);
        if (control_.Kind() == TControlKind::Label && (control_.Width() <= 0 || control_.Height() <= 0)) {
            const SIZE size = CaptionSize(text);
            SetWindowPos(hwnd_, nullptr, 0, 0, control_.Width() > 0 ? control_.Width() : size.cx,
                         control_.Height() > 0 ? control_.Height() : size.cy,
                         SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
    }
    bool Enabled() const override { return IsWindowEnabled(hwnd_) != FALSE; }
    void SetEnabled(bool enabled) override;
    void SetReadOnly(bool readOnly) override { SendMessageA(hwnd_, EM_SETREADONLY, readOnly, 0); }
    std::pair<int, int> Selection() const override {
        DWORD start = 0, end = 0;
        SendMessageA(hwnd_, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
        return {static_cast<int>(start), static_cast<int>(end - start)};
    }
    void SetSelection(int start, int length) override {
        SendMessageA(hwnd_, EM_SETSEL, static_cast<WPARAM>(start), static_cast<LPARAM>(start + length));
    }
    void InsertChar(char key) override {
        if (unicode_)
            CallWindowProcW(original_, hwnd_, WM_CHAR, WideChar(key), charFlags_);
        else
            CallWindowProcA(original_, hwnd_, WM_CHAR, static_cast<unsigned char>(key), charFlags_);
    }
    void SetItems(const std::vector<std::string>& items) override {
        SendMessageA(hwnd_, CB_RESETCONTENT, 0, 0);
        for (const std::string& item : items)
            SendMessageA(hwnd_, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.c_str()));
    }
    int ItemIndex() const override {
        const auto index = SendMessageA(hwnd_, CB_GETCURSEL, 0, 0);
        return index == CB_ERR ? -1 : static_cast<int>(index);
    }
    void SetItemIndex(int index) override { SendMessageA(hwnd_, CB_SETCURSEL, static_cast<WPARAM>(index), 0); }
    bool Focused() const override { return GetFocus() == hwnd_; }
    void SetFocus() override;

    LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT CallOriginal(UINT message, WPARAM wParam, LPARAM lParam) {
        return unicode_ ? CallWindowProcW(original_, hwnd_, message, wParam, lParam)
                        : CallWindowProcA(original_, hwnd_, message, wParam, lParam);
    }
    TControl& Control() const { return control_; }
    TFormWindow& Form() const { return form_; }

private:
    HWND hwnd_;
    TControl& control_;
    TFormWindow& form_;
    bool unicode_;
    WNDPROC original_ = nullptr;
    LPARAM charFlags_ = 1;  // repeat count 1
};

TControlPeer* PeerOf(HWND hwnd) {
    if (!hwnd) return nullptr;
    const auto& table = PeerTable();
    const auto found = table.find(hwnd);
    return found == table.end() ? nullptr : found->second;
}

LRESULT CALLBACK FormProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// The form's window, and the form's notion of which control has the focus: like a dialog,
// the form keeps its focused control while another window (a message box, the open dialog)
// is active, so Enter and Exit run only when the focus moves between the form's controls.
class TFormWindow : public TPeer {
public:
    TFormWindow(TForm& form, HWND owner) : form_(form) {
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
        hwnd_ = CreateWindowExA(exStyle, kFormClass, form.Caption().c_str(), style, form.Left(),
                                form.Top(), width, height, owner, nullptr, ModuleInstance(), this);
        if (!hwnd_) throw Exception("Cannot create the window of " + form.Name());
        SetPropA(hwnd_, kNameProp,
                 reinterpret_cast<HANDLE>(static_cast<UINT_PTR>(GlobalAddAtomA(form.Name().c_str()))));
        SendMessageA(hwnd_, WM_SETFONT, reinterpret_cast<WPARAM>(DialogFont()), FALSE);
    }
    ~TFormWindow() override {
        if (auto atom = static_cast<ATOM>(reinterpret_cast<UINT_PTR>(RemovePropA(hwnd_, kNameProp))))
            GlobalDeleteAtom(atom);
        SetWindowLongPtrA(hwnd_, GWLP_USERDATA, 0);
        DestroyWindow(hwnd_);
    }

    void CreateControls() {
        int id = kFirstControlId;
        std::vector<HWND> groups;
        for (TControl* control : form_.AllControls()) {
            HWND hwnd = CreatePeer(*control, id++);
            if (control->Kind() == TControlKind::GroupBox) groups.push_back(hwnd);
        }
        // Group boxes go beneath the controls they frame, later ones above earlier ones, so
        // an inner group box is painted over its outer one and never over a control.
        for (auto it = groups.rbegin(); it != groups.rend(); ++it)
            SetWindowPos(*it, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }

    void DestroyControls() {
        closing_ = true;
        const auto& all = form_.AllControls();
        for (auto it = all.rbegin(); it != all.rend(); ++it) (*it)->DetachPeer();
    }

    HWND Window() const { return hwnd_; }
    TForm& Form() const { return form_; }
    bool ChangingFocus() const { return focusDepth_ > 0; }

    void FocusArrived(TControlPeer& peer) {
        if (closing_ || logical_ == &peer.Control()) return;
        ++focusDepth_;
        TControl* old = std::exchange(logical_, &peer.Control());
        if (auto* edit = dynamic_cast<TEdit*>(old)) edit->Exit();
        if (auto* edit = dynamic_cast<TEdit*>(&peer.Control())) edit->Enter();
        --focusDepth_;
    }

    void FocusLeaving(TControlPeer& peer, HWND next) {
        if (closing_ || logical_ != &peer.Control()) return;
        const TControlPeer* nextPeer = PeerOf(next);
        if (!nextPeer || &nextPeer->Form() != this) return;  // another window: keep it
        ++focusDepth_;
        logical_ = nullptr;
        if (auto* edit = dynamic_cast<TEdit*>(&peer.Control())) edit->Exit();
        --focusDepth_;
    }

    // Windows gives the focus to no window when it disables the one that has it, and keys
    // then reach no control (Escape included) until a click. The form still counts that
    // control as its focused one; enabled again while nothing else has taken the focus, it
    // gets the window focus back, without a new Enter since the form's focus never moved.
    void Reenabled(TControlPeer& peer) {
        if (closing_ || logical_ != &peer.Control()) return;
        if (GetActiveWindow() == hwnd_ && GetFocus() == nullptr)
            ::SetFocus(static_cast<HWND>(peer.Handle()));
    }

    // TPeer: the form's own state.
    void* Handle() const override { return hwnd_; }
    std::string Text() const override { return WindowText(hwnd_); }
    void SetText(const std::string& text) override { SetWindowTextA(hwnd_, text.c_str()); }
    bool Enabled() const override { return IsWindowEnabled(hwnd_) != FALSE; }
    void SetEnabled(bool enabled) override { EnableWindow(hwnd_, enabled ? TRUE : FALSE); }

    LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam);

private:
    static void RegisterFormClass() {
        WNDCLASSEXA wc{};
        wc.cbSize = sizeof wc;
        if (GetClassInfoExA(ModuleInstance(), kFormClass, &wc)) return;
        wc.cbSize = sizeof wc;
        wc.style = CS_DBLCLKS;
        wc.lpfnWndProc = &FormProc;
        wc.hInstance = ModuleInstance();
        wc.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
        wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1));
        wc.lpszClassName = kFormClass;
        RegisterClassExA(&wc);
    }

    static bool ParentsVisible(const TControl& control) {
        for (const TControl* c = &control; c && c->Kind() != TControlKind::Form; c = c->Parent())
            if (!c->Visible()) return false;
        return true;
    }

    HWND CreatePeer(TControl& control, int id) {
        int left = control.Left(), top = control.Top();
        for (const TControl* p = control.Parent(); p && p->Kind() != TControlKind::Form; p = p->Parent()) {
            left += p->Left();
            top += p->Top();
        }
        int width = control.Width(), height = control.Height();
        DWORD style = WS_CHILD | (ParentsVisible(control) ? WS_VISIBLE : 0);
        DWORD exStyle = 0;
        const char* windowClass = "STATIC";
        std::string text;
        bool subclass = true;
        switch (control.Kind()) {
        case TControlKind::Label: {
            auto& label = static_cast<TLabel&>(control);
            text = label.Caption();
            style |= SS_NOPREFIX | (label.WordWrap() ? SS_LEFT : SS_LEFTNOWORDWRAP);
            if (width <= 0 || height <= 0) {
                const SIZE size = CaptionSize(text);
                if (width <= 0) width = size.cx;
                if (height <= 0) height = size.cy;
            }
            subclass = false;
            break;
        }
        case TControlKind::GroupBox:
            windowClass = "BUTTON";
            text = static_cast<TGroupBox&>(control).Caption();
            style |= BS_GROUPBOX | WS_CLIPSIBLINGS;
            subclass = false;
            break;
        case TControlKind::Edit: {
            auto& edit = static_cast<TEdit&>(control);
            windowClass = "EDIT";
            text = edit.Text();
            style |= WS_TABSTOP | ES_AUTOHSCROLL | (edit.ReadOnly() ? ES_READONLY : 0);
            exStyle |= WS_EX_CLIENTEDGE;
            break;
        }
        case TControlKind::ComboBox:
            windowClass = "COMBOBOX";
            style |= WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST;
            height += kDropDownHeight;
            break;
        case TControlKind::Button:
            windowClass = "BUTTON";
            text = static_cast<TButton&>(control).Caption();
            style |= WS_TABSTOP | BS_PUSHBUTTON;
            break;
        case TControlKind::Form:
            return nullptr;
        }
        if (!control.Enabled()) style |= WS_DISABLED;
        const auto menu = reinterpret_cast<HMENU>(static_cast<INT_PTR>(id));
        HWND hwnd = HasUnicodeWindow(control)
                        ? CreateWindowExW(exStyle, AnsiToWide(windowClass).c_str(),
                                          rtl::WidePath(text).c_str(), style, left, top, width,
                                          height, hwnd_, menu, ModuleInstance(), nullptr)
                        : CreateWindowExA(exStyle, windowClass, text.c_str(), style, left, top,
                                          width, height, hwnd_, menu, ModuleInstance(), nullptr);
        if (!hwnd) throw Exception("Cannot create the window of " + control.Name());
        SendMessageA(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(DialogFont()), FALSE);
        auto peer = std::make_unique<TControlPeer>(hwnd, control, *this, subclass);
        // The model's state goes into the window before the window becomes its keeper.
        if (control.Kind() == TControlKind::Edit) {
            auto& edit = static_cast<TEdit&>(control);
            peer->SetSelection(edit.SelStart(), edit.SelLength());
        } else if (control.Kind() == TControlKind::ComboBox) {
            auto& combo = static_cast<TComboBox&>(control);
            peer->SetItems(combo.Items());
            peer->SetItemIndex(combo.ItemIndex());
        }
        control.AttachPeer(std::move(peer));
        return hwnd;
    }

    void Command(WPARAM wParam, LPARAM lParam) {
        const int code = HIWORD(wParam);
        TControlPeer* peer = PeerOf(reinterpret_cast<HWND>(lParam));
        if (!peer) {
            if (LOWORD(wParam) == IDCANCEL) Escape();
            return;
        }
        TControl& control = peer->Control();
        switch (control.Kind()) {
        case TControlKind::Button:
            if (code == BN_CLICKED) static_cast<TButton&>(control).Click();
            break;
        case TControlKind::ComboBox:
            if (code == CBN_SELCHANGE) {
                auto& combo = static_cast<TComboBox&>(control);
                combo.SelectByUser(combo.ItemIndex());
            }
            break;
        case TControlKind::Edit:
            if (code == EN_CHANGE) static_cast<TEdit&>(control).Changed();
            break;
        default:
            break;
        }
    }

    // Escape presses the Cancel button; a form without one lets the focused edit see it.
    void Escape() {
        for (TControl* control : form_.AllControls()) {
            auto* button = dynamic_cast<TButton*>(control);
            if (button && button->Cancel() && button->Enabled() && button->Visible()) {
                button->Click();
                return;
            }
        }
        if (auto* edit = dynamic_cast<TEdit*>(logical_)) edit->TypeChar('\x1b');
    }

    TForm& form_;
    HWND hwnd_ = nullptr;
    TControl* logical_ = nullptr;
    int focusDepth_ = 0;
    bool closing_ = false;
};

void TControlPeer::SetEnabled(bool enabled) {
    EnableWindow(hwnd_, enabled ? TRUE : FALSE);
    if (enabled) form_.Reenabled(*this);
}

void TControlPeer::SetFocus() {
    if (form_.ChangingFocus())
        PostMessageA(hwnd_, TakeFocusMessage(), 0, 0);
    else
        ::SetFocus(hwnd_);
}

class TWin32Backend : public TBackend {
public:
    void RunModal(TForm& form) override;
    void ShowMessageBox(const std::string& text, const std::string& caption) override {
        MessageBoxA(ActiveWindow(), text.c_str(), caption.c_str(), MB_OK);
    }
    std::optional<std::string> OpenFile(const TOpenDialog& dialog) override;
    void SetCursor(TCursor cursor) override {
        busy_ = cursor == crHourGlass;
        ::SetCursor(LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(busy_ ? IDC_WAIT : IDC_ARROW)));
    }
    void ProcessMessages() override {
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (message.message == WM_QUIT) {
                NoteQuit(message);
                if (forms_.empty()) RepostQuit();  // no modal loop to end first
                break;
            }
            Dispatch(message);
        }
    }
    void ModalResultChanged(TForm& form) override {
        if (form.Handle()) PostMessageA(static_cast<HWND>(form.Handle()), WM_NULL, 0, 0);
    }

    bool Busy() const { return busy_; }

private:
    HWND ActiveWindow() const { return forms_.empty() ? GetActiveWindow() : forms_.back()->Window(); }

    void Dispatch(MSG& message) {
        if (!forms_.empty() && IsDialogMessageA(forms_.back()->Window(), &message)) return;
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }

    // A WM_QUIT meant for the host's loop ends the modal loops and is posted again for it.
    void NoteQuit(const MSG& message) {
        quit_ = true;
        quitCode_ = static_cast<int>(message.wParam);
    }
    void RepostQuit() {
        quit_ = false;
        PostQuitMessage(quitCode_);
    }

    std::vector<TFormWindow*> forms_;
    bool busy_ = false;
    bool quit_ = false;
    int quitCode_ = 0;
};

void TWin32Backend::RunModal(TForm& form) {
    HWND owner = GetActiveWindow();
    auto windowOwner = std::make_unique<TFormWindow>(form, owner);
    TFormWindow* window = windowOwner.get();
    form.AttachPeer(std::move(windowOwner));
    try {
        window->CreateControls();
    } catch (...) {
        window->DestroyControls();
        form.DetachPeer();
        throw;
    }
    forms_.push_back(window);

    const bool disableOwner = owner && IsWindowEnabled(owner);
    if (disableOwner) EnableWindow(owner, FALSE);
    ShowWindow(window->Window(), SW_SHOW);
    SetForegroundWindow(window->Window());
    // The first tab stop takes the focus with its whole text selected, as after a Tab.
    if (HWND first = GetNextDlgTabItem(window->Window(), nullptr, FALSE)) {
        if (SendMessageA(first, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL) SendMessageA(first, EM_SETSEL, 0, -1);
        ::SetFocus(first);
    }

    MSG message;
    while (form.ModalResult() == mrNone && !quit_) {
        const BOOL got = GetMessageA(&message, nullptr, 0, 0);
        if (got == 0) {
            NoteQuit(message);
            break;
        }
        if (got < 0) break;
        Dispatch(message);
    }
    if (form.ModalResult() == mrNone) form.Close();

    // The owner is enabled and active again before the form's window goes, so the focus
    // returns to the host rather than to some other program.
    window->DestroyControls();
    if (disableOwner) EnableWindow(owner, TRUE);
    if (owner) SetActiveWindow(owner);
    forms_.pop_back();
    form.DetachPeer();
    if (quit_ && forms_.empty()) RepostQuit();
}

// The wide dialog, so that a file in a folder or with a name outside the ANSI code page comes
// back as it is; its path is handed on as UTF-8.
std::optional<std::string> TWin32Backend::OpenFile(const TOpenDialog& dialog) {
    // "Description|pattern|..." becomes the double-NUL-terminated list the dialog wants.
    std::wstring filter = AnsiToWide(dialog.Filter());
    std::replace(filter.begin(), filter.end(), L'|', L'\0');
    filter.append(2, L'\0');
    std::vector<wchar_t> file(32768, L'\0');
    const std::wstring initial = rtl::WidePath(dialog.FileName());
    std::copy_n(initial.begin(), std::min(initial.size(), file.size() - 1), file.begin());

    OPENFILENAMEW ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = ActiveWindow();
    ofn.lpstrFilter = dialog.Filter().empty() ? nullptr : filter.c_str();
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = file.data();
    ofn.nMaxFile = static_cast<DWORD>(file.size());
    ofn.Flags = OFN_EXPLORER;
    if (dialog.HasOption(TOpenDialog::ofHideReadOnly)) ofn.Flags |= OFN_HIDEREADONLY;
    if (dialog.HasOption(TOpenDialog::ofPathMustExist)) ofn.Flags |= OFN_PATHMUSTEXIST;
    if (dialog.HasOption(TOpenDialog::ofFileMustExist)) ofn.Flags |= OFN_FILEMUSTEXIST;
    if (dialog.HasOption(TOpenDialog::ofEnableSizing)) ofn.Flags |= OFN_ENABLESIZING;
    if (dialog.HasOption(TOpenDialog::ofNoChangeDir)) ofn.Flags |= OFN_NOCHANGEDIR;
    if (!GetOpenFileNameW(&ofn)) return std::nullopt;
    return rtl::Utf8Path(file.data());
}

TWin32Backend& Backend() {
    static TWin32Backend backend;
    return backend;
}

LRESULT TControlPeer::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CHAR:
        if (control_.Kind() == TControlKind::Edit) {
            const char key = unicode_ ? AnsiChar(static_cast<wchar_t>(wParam))
                                      : static_cast<char>(static_cast<unsigned char>(wParam));
            // A character beyond the ANSI code page passes no key filter: the window takes it.
            if (unicode_ && key == 0 && wParam != 0) break;
            charFlags_ = lParam;
            static_cast<TEdit&>(control_).TypeChar(key);
            return 0;
        }
        break;
    case WM_SETFOCUS: {
        const LRESULT result = CallOriginal(message, wParam, lParam);
        form_.FocusArrived(*this);
        return result;
    }
    case WM_KILLFOCUS: {
        const LRESULT result = CallOriginal(message, wParam, lParam);
        form_.FocusLeaving(*this, reinterpret_cast<HWND>(wParam));
        return result;
    }
    default:
        if (message == TakeFocusMessage()) {
            // As the Tab key does, and as a headless SetFocus does.
            if (control_.Kind() == TControlKind::Edit) SendMessageA(hwnd_, EM_SETSEL, 0, -1);
            ::SetFocus(hwnd_);
            return 0;
        }
        break;
    }
    return CallOriginal(message, wParam, lParam);
}

LRESULT CALLBACK ControlProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (TControlPeer* peer = PeerOf(hwnd)) return peer->OnMessage(message, wParam, lParam);
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

LRESULT CALLBACK ControlProcW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (TControlPeer* peer = PeerOf(hwnd)) return peer->OnMessage(message, wParam, lParam);
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

LRESULT TFormWindow::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_COMMAND:
        if (!closing_) Command(wParam, lParam);
        return 0;
    case WM_CLOSE:
        form_.Close();
        return 0;
    case WM_ACTIVATE:
        // Coming back from a message box or another program: the focused control gets the
        // focus again, without a new Enter.
        if (LOWORD(wParam) != WA_INACTIVE && logical_ && logical_->Handle()) {
            ::SetFocus(static_cast<HWND>(logical_->Handle()));
            return 0;
        }
        break;
    case WM_SETCURSOR:
        if (Backend().Busy()) {
            ::SetCursor(LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_WAIT)));
            return TRUE;
        }
        break;
    default:
        break;
    }
    return DefWindowProcA(hwnd_, message, wParam, lParam);
}

LRESULT CALLBACK FormProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTA*>(lParam);
        SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* window = reinterpret_cast<TFormWindow*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
    if (window && window->Window() == hwnd) return window->OnMessage(message, wParam, lParam);
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

}  // namespace

TBackend& Win32Backend() { return Backend(); }

}  // namespace ui::detail
