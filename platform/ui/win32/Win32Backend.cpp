// The backend with real windows: every control of a shown form has an HWND peer, of the peer
// class of its kind. Peers are children of the form's window, placed at the form position of
// their layout position (a group box's children are offset by the group box), so that every
// WM_COMMAND reaches the form directly and IsDialogMessage sees one flat tab order: the
// creation order.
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
#include "platform/ui/detail/Backend.h"

namespace ui::detail {
namespace {

const char kFormClass[] = "OrvForm";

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
    GetModuleHandleExA(
        GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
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
    const int n =
        WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, &c, 1, &byte, 1, nullptr, &lost);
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

class TFormPeer;
class TWin32Backend;
TWin32Backend& Backend();

LRESULT CALLBACK ControlProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK ControlProcW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// What every peer is: one window, found by the name property from outside and by the peer
// table from inside, optionally subclassed, destroyed with its peer.
class TWindowPeer : public TPeer {
public:
    // `form` is the form whose child the window is; nullptr for the form's own window.
    TWindowPeer(HWND hwnd, const std::string& name, TFormPeer* form, bool unicode)
        : hwnd_(hwnd), form_(form), unicode_(unicode) {
        SetPropA(hwnd_, kControlNameProperty,
                 reinterpret_cast<HANDLE>(static_cast<UINT_PTR>(GlobalAddAtomA(name.c_str()))));
        Table()[hwnd_] = this;
    }
    ~TWindowPeer() override {
        if (original_ && unicode_)
            SetWindowLongPtrW(hwnd_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(original_));
        else if (original_)
            SetWindowLongPtrA(hwnd_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(original_));
        Table().erase(hwnd_);
        if (auto atom = static_cast<ATOM>(
                reinterpret_cast<UINT_PTR>(RemovePropA(hwnd_, kControlNameProperty))))
            GlobalDeleteAtom(atom);
        DestroyWindow(hwnd_);
    }

    // The peer of a window of ours, or nullptr.
    static TWindowPeer* Of(HWND hwnd) {
        if (!hwnd) return nullptr;
        const auto& table = Table();
        const auto found = table.find(hwnd);
        return found == table.end() ? nullptr : found->second;
    }

    HWND Window() const { return hwnd_; }
    TFormPeer* Form() const { return form_; }
    void* Handle() const override { return hwnd_; }
    std::string Text() const override {
        return unicode_ ? WindowTextUtf8(hwnd_) : WindowText(hwnd_);
    }
    void SetText(const std::string& text) override {
        if (unicode_)
            SetWindowTextW(hwnd_, rtl::WidePath(text).c_str());
        else
            SetWindowTextA(hwnd_, text.c_str());
    }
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
    void Subclass() {
        original_ = unicode_ ? reinterpret_cast<WNDPROC>(SetWindowLongPtrW(
                                   hwnd_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&ControlProcW)))
                             : reinterpret_cast<WNDPROC>(SetWindowLongPtrA(
                                   hwnd_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&ControlProc)));
    }
    LRESULT DefaultProc(UINT message, WPARAM wParam, LPARAM lParam) {
        if (!original_)
            return unicode_ ? DefWindowProcW(hwnd_, message, wParam, lParam)
                            : DefWindowProcA(hwnd_, message, wParam, lParam);
        return unicode_ ? CallWindowProcW(original_, hwnd_, message, wParam, lParam)
                        : CallWindowProcA(original_, hwnd_, message, wParam, lParam);
    }
    bool Unicode() const { return unicode_; }
    WNDPROC Original() const { return original_; }

private:
    // Every message of every control asks which peer its window belongs to, so this is a
    // table of the process rather than a window property: under Wine reading a property is a
    // round trip to its server (about 20 us), which an import paid several times per record.
    // Only the user-interface thread uses it.
    static std::unordered_map<HWND, TWindowPeer*>& Table() {
        static std::unordered_map<HWND, TWindowPeer*> table;
        return table;
    }

    HWND hwnd_;
    TFormPeer* form_;
    bool unicode_;
    WNDPROC original_ = nullptr;
};

// A label: a static text that, without a size, is as large as its caption.
class TStaticPeer : public TWindowPeer {
public:
    TStaticPeer(HWND hwnd, TLabel& label, TFormPeer& form)
        : TWindowPeer(hwnd, label.Name(), &form, false), label_(label) {}
    void SetText(const std::string& text) override {
        TWindowPeer::SetText(text);
        if (label_.Width() > 0 && label_.Height() > 0) return;
        const SIZE size = CaptionSize(text);
        SetWindowPos(Window(), nullptr, 0, 0, label_.Width() > 0 ? label_.Width() : size.cx,
                     label_.Height() > 0 ? label_.Height() : size.cy,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }

private:
    TLabel& label_;
};

// A group box's frame; it takes neither input nor the focus.
class TGroupBoxPeer : public TWindowPeer {
public:
    TGroupBoxPeer(HWND hwnd, TGroupBox& group, TFormPeer& form)
        : TWindowPeer(hwnd, group.Name(), &form, false) {}
};

// The window of a control that takes the focus and input: subclassed, it tells its form when
// the focus arrives and leaves, and takes the focus when it is posted TakeFocusMessage().
class TInputPeer : public TWindowPeer {
public:
    TInputPeer(HWND hwnd, TWinControl& control, TFormPeer& form, bool unicode)
        : TWindowPeer(hwnd, control.Name(), &form, unicode), control_(control) {
        Subclass();
    }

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

// An edit whose text is UTF-8 has a Unicode window, so that a path in any language is shown
// and read back whole; every other control keeps an ANSI window and the code page's bytes.
class TEditPeer : public TInputPeer {
public:
    TEditPeer(HWND hwnd, TEdit& edit, TFormPeer& form)
        : TInputPeer(hwnd, edit, form, edit.Utf8Text()), edit_(edit) {}

    void SetText(const std::string& text) override {
        TInputPeer::SetText(text);
        // The caret goes to the start, as it does in a control without a window.
        SendMessageA(Window(), EM_SETSEL, 0, 0);
    }
    void SetReadOnly(bool readOnly) override {
        SendMessageA(Window(), EM_SETREADONLY, readOnly, 0);
    }
    std::pair<int, int> Selection() const override {
        DWORD start = 0, end = 0;
        SendMessageA(Window(), EM_GETSEL, reinterpret_cast<WPARAM>(&start),
                     reinterpret_cast<LPARAM>(&end));
        return {static_cast<int>(start), static_cast<int>(end - start)};
    }
    void SetSelection(int start, int length) override {
        SendMessageA(Window(), EM_SETSEL, static_cast<WPARAM>(start),
                     static_cast<LPARAM>(start + length));
    }
    void InsertChar(char key) override {
        if (Unicode())
            CallWindowProcW(Original(), Window(), WM_CHAR, WideChar(key), charFlags_);
        else
            CallWindowProcA(Original(), Window(), WM_CHAR, static_cast<unsigned char>(key),
                            charFlags_);
    }
    void Command(int code) override {
        if (code == EN_CHANGE) edit_.Changed();
    }
    LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_CHAR) {
            const char key = Unicode() ? AnsiChar(static_cast<wchar_t>(wParam))
                                       : static_cast<char>(static_cast<unsigned char>(wParam));
            // A character beyond the ANSI code page passes no key filter: the window takes it.
            if (!(Unicode() && key == 0 && wParam != 0)) {
                charFlags_ = lParam;
                edit_.TypeChar(key);
                return 0;
            }
        }
        return TInputPeer::OnMessage(message, wParam, lParam);
    }

protected:
    void TakeFocus() override {
        // The whole text selected, as the Tab key and a headless SetFocus leave it.
        SendMessageA(Window(), EM_SETSEL, 0, -1);
        TInputPeer::TakeFocus();
    }

private:
    TEdit& edit_;
    LPARAM charFlags_ = 1;  // repeat count 1
};

// A pick-only drop-down list.
class TListPeer : public TInputPeer {
public:
    TListPeer(HWND hwnd, TComboBox& list, TFormPeer& form)
        : TInputPeer(hwnd, list, form, false), list_(list) {}

    // A list of a million values fills in one go: its storage reserved first, so it does not
    // grow a copy at a time, and not drawn until it is full.
    void SetItems(const std::vector<std::string>& items) override {
        HWND list = Window();
        SendMessageA(list, WM_SETREDRAW, FALSE, 0);
        SendMessageA(list, CB_RESETCONTENT, 0, 0);
        if (!items.empty()) {
            std::size_t bytes = 0;
            for (const std::string& item : items) bytes += item.size() + 1;
            SendMessageA(list, CB_INITSTORAGE, items.size(), static_cast<LPARAM>(bytes));
        }
        for (const std::string& item : items)
            SendMessageA(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.c_str()));
        SendMessageA(list, WM_SETREDRAW, TRUE, 0);
        InvalidateRect(list, nullptr, TRUE);
    }
    int ItemIndex() const override {
        const auto index = SendMessageA(Window(), CB_GETCURSEL, 0, 0);
        return index == CB_ERR ? -1 : static_cast<int>(index);
    }
    void SetItemIndex(int index) override {
        SendMessageA(Window(), CB_SETCURSEL, static_cast<WPARAM>(index), 0);
    }
    void Command(int code) override {
        if (code == CBN_SELCHANGE) list_.SelectByUser(list_.ItemIndex());
    }

private:
    TComboBox& list_;
};

class TButtonPeer : public TInputPeer {
public:
    TButtonPeer(HWND hwnd, TButton& button, TFormPeer& form)
        : TInputPeer(hwnd, button, form, false), button_(button) {}
    void Command(int code) override {
        if (code == BN_CLICKED) button_.Click();
    }

private:
    TButton& button_;
};

LRESULT CALLBACK FormProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// The form's window, and the form's notion of which control has the focus: like a dialog,
// the form keeps its focused control while another window (a message box, the open dialog)
// is active, so Enter and Exit run only when the focus moves between the form's controls.
class TFormPeer : public TWindowPeer, private TPeerMaker {
public:
    TFormPeer(TForm& form, HWND owner)
        : TWindowPeer(CreateFormWindow(form, owner), form.Name(), nullptr, false), form_(form) {
        SendMessageA(Window(), WM_SETFONT, reinterpret_cast<WPARAM>(DialogFont()), FALSE);
    }

    void CreateControls() {
        nextId_ = kFirstControlId;
        groups_.clear();
        for (TControl* control : form_.AllControls()) {
            control->MakePeer(*this);
            ++nextId_;
        }
        // Group boxes go beneath the controls they frame, later ones above earlier ones, so
        // an inner group box is painted over its outer one and never over a control.
        for (auto it = groups_.rbegin(); it != groups_.rend(); ++it)
            SetWindowPos(*it, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }

    void DestroyControls() {
        closing_ = true;
        const auto& all = form_.AllControls();
        for (auto it = all.rbegin(); it != all.rend(); ++it) (*it)->DetachPeer();
    }

    bool ChangingFocus() const { return focusDepth_ > 0; }

    void FocusArrived(TInputPeer& peer) {
        if (closing_ || logical_ == &peer.Control()) return;
        ++focusDepth_;
        TWinControl* old = std::exchange(logical_, &peer.Control());
        if (old) old->Exit();
        peer.Control().Enter();
        --focusDepth_;
    }

    void FocusLeaving(TInputPeer& peer, HWND next) {
        if (closing_ || logical_ != &peer.Control()) return;
        const TWindowPeer* nextPeer = TWindowPeer::Of(next);
        if (!nextPeer || nextPeer->Form() != this) return;  // another window: keep it
        ++focusDepth_;
        logical_ = nullptr;
        peer.Control().Exit();
        --focusDepth_;
    }

    // Windows gives the focus to no window when it disables the one that has it, and keys
    // then reach no control (Escape included) until a click. The form still counts that
    // control as its focused one; enabled again while nothing else has taken the focus, it
    // gets the window focus back, without a new Enter since the form's focus never moved.
    void Reenabled(TInputPeer& peer) {
        if (closing_ || logical_ != &peer.Control()) return;
        if (GetActiveWindow() == Window() && GetFocus() == nullptr) ::SetFocus(peer.Window());
    }

    LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    static HWND CreateFormWindow(TForm& form, HWND owner) {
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
            CreateWindowExA(exStyle, kFormClass, form.Caption().c_str(), style, form.Left(),
                            form.Top(), width, height, owner, nullptr, ModuleInstance(), nullptr);
        if (!hwnd) throw Exception("Cannot create the window of " + form.Name());
        return hwnd;
    }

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

    // The window's place: the form position of the control's layout position, a group box's
    // children offset by the group box.
    struct TPlace {
        int left, top, width, height;
        DWORD style;
    };
    TPlace PlaceOf(const TControl& control) const {
        TPlace place{control.Left(), control.Top(), control.Width(), control.Height(), WS_CHILD};
        bool visible = control.Visible();
        for (const TControl* p = control.Parent(); p && p != &form_; p = p->Parent()) {
            place.left += p->Left();
            place.top += p->Top();
            visible = visible && p->Visible();
        }
        if (visible) place.style |= WS_VISIBLE;
        if (!control.Enabled()) place.style |= WS_DISABLED;
        return place;
    }

    HWND CreateChild(const TControl& control, const char* windowClass, const std::string& text,
                     TPlace place, DWORD exStyle, bool unicode) {
        const auto menu = reinterpret_cast<HMENU>(static_cast<INT_PTR>(nextId_));
        HWND hwnd = unicode ? CreateWindowExW(exStyle, AnsiToWide(windowClass).c_str(),
                                              rtl::WidePath(text).c_str(), place.style, place.left,
                                              place.top, place.width, place.height, Window(), menu,
                                              ModuleInstance(), nullptr)
                            : CreateWindowExA(exStyle, windowClass, text.c_str(), place.style,
                                              place.left, place.top, place.width, place.height,
                                              Window(), menu, ModuleInstance(), nullptr);
        if (!hwnd) throw Exception("Cannot create the window of " + control.Name());
        SendMessageA(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(DialogFont()), FALSE);
        return hwnd;
    }

    // TPeerMaker: the model's state goes into each window before the window becomes its keeper.
    void Make(TLabel& label) override {
        TPlace place = PlaceOf(label);
        place.style |= SS_NOPREFIX | (label.WordWrap() ? SS_LEFT : SS_LEFTNOWORDWRAP);
        const std::string text = label.Caption();
        if (place.width <= 0 || place.height <= 0) {
            const SIZE size = CaptionSize(text);
            if (place.width <= 0) place.width = size.cx;
            if (place.height <= 0) place.height = size.cy;
        }
        label.AttachPeer(std::make_unique<TStaticPeer>(
            CreateChild(label, "STATIC", text, place, 0, false), label, *this));
    }
    void Make(TGroupBox& group) override {
        TPlace place = PlaceOf(group);
        place.style |= BS_GROUPBOX | WS_CLIPSIBLINGS;
        HWND hwnd = CreateChild(group, "BUTTON", group.Caption(), place, 0, false);
        group.AttachPeer(std::make_unique<TGroupBoxPeer>(hwnd, group, *this));
        groups_.push_back(hwnd);
    }
    void Make(TEdit& edit) override {
        TPlace place = PlaceOf(edit);
        place.style |= WS_TABSTOP | ES_AUTOHSCROLL | (edit.ReadOnly() ? ES_READONLY : 0);
        HWND hwnd =
            CreateChild(edit, "EDIT", edit.Text(), place, WS_EX_CLIENTEDGE, edit.Utf8Text());
        auto peer = std::make_unique<TEditPeer>(hwnd, edit, *this);
        peer->SetSelection(edit.SelStart(), edit.SelLength());
        edit.AttachPeer(std::move(peer));
    }
    void Make(TComboBox& list) override {
        TPlace place = PlaceOf(list);
        place.style |= WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST;
        place.height += kDropDownHeight;
        auto peer = std::make_unique<TListPeer>(CreateChild(list, "COMBOBOX", "", place, 0, false),
                                                list, *this);
        peer->SetItems(list.Items());
        peer->SetItemIndex(list.ItemIndex());
        list.AttachPeer(std::move(peer));
    }
    void Make(TButton& button) override {
        TPlace place = PlaceOf(button);
        place.style |= WS_TABSTOP | BS_PUSHBUTTON;
        HWND hwnd = CreateChild(button, "BUTTON", button.Caption(), place, 0, false);
        button.AttachPeer(std::make_unique<TButtonPeer>(hwnd, button, *this));
    }

    void OnCommand(WPARAM wParam, LPARAM lParam) {
        if (TWindowPeer* peer = TWindowPeer::Of(reinterpret_cast<HWND>(lParam)))
            peer->Command(HIWORD(wParam));
        else if (LOWORD(wParam) == IDCANCEL)
            form_.Escape();
    }

    TForm& form_;
    TWinControl* logical_ = nullptr;
    int focusDepth_ = 0;
    bool closing_ = false;
    int nextId_ = kFirstControlId;
    std::vector<HWND> groups_;
};

void TInputPeer::SetEnabled(bool enabled) {
    TWindowPeer::SetEnabled(enabled);
    if (enabled) Form()->Reenabled(*this);
}

void TInputPeer::SetFocus() {
    if (Form()->ChangingFocus())
        PostMessageA(Window(), TakeFocusMessage(), 0, 0);
    else
        ::SetFocus(Window());
}

LRESULT TInputPeer::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_SETFOCUS: {
        const LRESULT result = DefaultProc(message, wParam, lParam);
        Form()->FocusArrived(*this);
        return result;
    }
    case WM_KILLFOCUS: {
        const LRESULT result = DefaultProc(message, wParam, lParam);
        Form()->FocusLeaving(*this, reinterpret_cast<HWND>(wParam));
        return result;
    }
    default:
        if (message == TakeFocusMessage()) {
            TakeFocus();
            return 0;
        }
        return DefaultProc(message, wParam, lParam);
    }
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
    HWND ActiveWindow() const {
        return forms_.empty() ? GetActiveWindow() : forms_.back()->Window();
    }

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

    std::vector<TFormPeer*> forms_;
    bool busy_ = false;
    bool quit_ = false;
    int quitCode_ = 0;
};

void TWin32Backend::RunModal(TForm& form) {
    HWND owner = GetActiveWindow();
    auto windowOwner = std::make_unique<TFormPeer>(form, owner);
    TFormPeer* window = windowOwner.get();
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
        if (SendMessageA(first, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL)
            SendMessageA(first, EM_SETSEL, 0, -1);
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

LRESULT CALLBACK ControlProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (TWindowPeer* peer = TWindowPeer::Of(hwnd)) return peer->OnMessage(message, wParam, lParam);
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

LRESULT CALLBACK ControlProcW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (TWindowPeer* peer = TWindowPeer::Of(hwnd)) return peer->OnMessage(message, wParam, lParam);
    return DefWindowProcW(hwnd, message, wParam, lParam);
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
            return 0;
        }
        break;
    case WM_SETCURSOR:
        if (Backend().Busy()) {
            ::SetCursor(LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_WAIT)));
            return TRUE;
        }
        break;
    default: break;
    }
    return DefaultProc(message, wParam, lParam);
}

// Messages that arrive while the window is being made or destroyed, before or after its peer
// is in the table, go to the default procedure.
LRESULT CALLBACK FormProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (TWindowPeer* peer = TWindowPeer::Of(hwnd)) return peer->OnMessage(message, wParam, lParam);
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

}  // namespace

// Built with windows: they are the default.
TBackend& DefaultBackend() { return Backend(); }

}  // namespace ui::detail
