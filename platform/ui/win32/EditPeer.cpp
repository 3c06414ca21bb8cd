// A single-line edit. One whose text is UTF-8 has a Unicode window, so that a path in any
// language is shown and read back whole; every other control keeps an ANSI window and the
// code page's bytes.
#include "platform/ui/Edit.h"
#include "platform/ui/win32/FormPeer.h"

namespace ui::detail::win32 {
namespace {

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

}  // namespace

std::unique_ptr<TPeer> CreatePeer(TEdit& edit, TFormPeer& form) {
    TFormPeer::TPlace place = form.PlaceOf(edit);
    place.Style |= WS_TABSTOP | ES_AUTOHSCROLL | (edit.ReadOnly() ? ES_READONLY : 0);
    HWND hwnd =
        form.CreateChild(edit, "EDIT", edit.Text(), place, WS_EX_CLIENTEDGE, edit.Utf8Text());
    auto peer = std::make_unique<TEditPeer>(hwnd, edit, form);
    peer->SetSelection(edit.SelStart(), edit.SelLength());
    return peer;
}

}  // namespace ui::detail::win32
