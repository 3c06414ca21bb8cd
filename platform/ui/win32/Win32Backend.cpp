// The backend with real windows: every control of a shown form has an HWND peer, of the peer
// class of its kind (one file each), made by the form's peer (FormPeer.h).
#include <windows.h>
#include <commdlg.h>
#undef MessageBox

#include <algorithm>
#include <vector>

#include "platform/rtl/FileStream.h"
#include "platform/ui/Form.h"
#include "platform/ui/OpenDialog.h"
#include "platform/ui/detail/Backend.h"
#include "platform/ui/win32/FormPeer.h"

namespace ui::detail::win32 {
namespace {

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

}  // namespace

bool BusyCursorShown() { return Backend().Busy(); }

}  // namespace ui::detail::win32

namespace ui::detail {

// Built with windows: they are the default.
TBackend& DefaultBackend() { return win32::Backend(); }

}  // namespace ui::detail
