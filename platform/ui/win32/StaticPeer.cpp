// A label: a static text that, without a size, is as large as its caption.
#include "platform/ui/Label.h"
#include "platform/ui/win32/FormPeer.h"

namespace ui::detail::win32 {
namespace {

class TStaticPeer : public TWindowPeer {
public:
    TStaticPeer(HWND hwnd, TLabel& label, TFormPeer& form)
        : TWindowPeer(hwnd, label.Name(), &form, false), label_(label) {}
    void SetText(const std::string& text) override {
        TWindowPeer::SetText(text);
        // A dimension of zero or less follows the text, each on its own: a label 120 wide with no
        // height stays 120 wide and takes the height of the font. With both set, the window keeps
        // its size.
        if (label_.Width() > 0 && label_.Height() > 0) return;
        const SIZE size = CaptionSize(text);
        SetWindowPos(Window(), nullptr, 0, 0, label_.Width() > 0 ? label_.Width() : size.cx,
                     label_.Height() > 0 ? label_.Height() : size.cy,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }

private:
    TLabel& label_;
};

}  // namespace

std::unique_ptr<TPeer> CreatePeer(TLabel& label, TFormPeer& form) {
    TFormPeer::TPlace place = form.PlaceOf(label);
    place.Style |= SS_NOPREFIX | (label.WordWrap() ? SS_LEFT : SS_LEFTNOWORDWRAP);
    const std::string text = label.Caption();
    if (place.Width <= 0 || place.Height <= 0) {
        const SIZE size = CaptionSize(text);
        if (place.Width <= 0) place.Width = size.cx;
        if (place.Height <= 0) place.Height = size.cy;
    }
    return std::make_unique<TStaticPeer>(form.CreateChild(label, "STATIC", text, place, 0, false),
                                         label, form);
}

}  // namespace ui::detail::win32
