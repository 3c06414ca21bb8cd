// A group box's frame; it takes neither input nor the focus.
#include "platform/ui/GroupBox.h"
#include "platform/ui/win32/FormPeer.h"

namespace ui::detail::win32 {
namespace {

class TGroupBoxPeer : public TWindowPeer {
public:
    TGroupBoxPeer(HWND hwnd, TGroupBox& group, TFormPeer& form)
        : TWindowPeer(hwnd, group.Name(), &form, false) {}
};

}  // namespace

std::unique_ptr<TPeer> CreatePeer(TGroupBox& group, TFormPeer& form) {
    TFormPeer::TPlace place = form.PlaceOf(group);
    place.Style |= BS_GROUPBOX | WS_CLIPSIBLINGS;
    HWND hwnd = form.CreateChild(group, "BUTTON", group.Caption(), place, 0, false);
    return std::make_unique<TGroupBoxPeer>(hwnd, group, form);
}

}  // namespace ui::detail::win32
