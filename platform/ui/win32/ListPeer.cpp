// A pick-only drop-down list: a pick in it is the model's SelectByUser.
#include "platform/ui/ComboBox.h"
#include "platform/ui/win32/FormPeer.h"

namespace ui::detail::win32 {
namespace {

// The drop-down part of a pick-only list.
constexpr int kDropDownHeight = 200;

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

}  // namespace

std::unique_ptr<TPeer> CreatePeer(TComboBox& list, TFormPeer& form) {
    TFormPeer::TPlace place = form.PlaceOf(list);
    place.Style |= WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST;
    place.Height += kDropDownHeight;
    auto peer = std::make_unique<TListPeer>(form.CreateChild(list, "COMBOBOX", "", place, 0, false),
                                            list, form);
    peer->SetItems(list.Items());
    peer->SetItemIndex(list.ItemIndex());
    return peer;
}

}  // namespace ui::detail::win32
