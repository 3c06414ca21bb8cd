// A push button: its click is the model's Click.
#include "platform/ui/Button.h"
#include "platform/ui/win32/FormPeer.h"

namespace ui::detail::win32 {
namespace {

// Passes a native button's click notification to the model and ignores other codes. It holds the
// button by reference, so the button must outlive its peer.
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

}  // namespace

std::unique_ptr<TPeer> CreatePeer(TButton& button, TFormPeer& form) {
    TFormPeer::TPlace place = form.PlaceOf(button);
    place.Style |= WS_TABSTOP | BS_PUSHBUTTON;
    HWND hwnd = form.CreateChild(button, "BUTTON", button.Caption(), place, 0, false);
    return std::make_unique<TButtonPeer>(hwnd, button, form);
}

}  // namespace ui::detail::win32
