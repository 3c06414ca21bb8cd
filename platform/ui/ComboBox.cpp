/*
 * Keeps the items in the model always and hands the peer a copy of each change, while the
 * selection is read from the peer whenever there is one.
 */
#include "platform/ui/ComboBox.h"

#include "platform/ui/Application.h"
#include "platform/ui/detail/Backend.h"

void TComboBox::SetItems(std::vector<std::string> items) {
    items_ = std::move(items);
    itemIndex_ = -1;
    if (Peer()) Peer()->SetItems(items_);
}

void TComboBox::AddItem(std::string item) {
    // Read before the peer gets the new list and set again after it, so the selection does not
    // depend on what SetItems does to it.
    const int index = ItemIndex();
    items_.push_back(std::move(item));
    if (Peer()) {
        Peer()->SetItems(items_);
        Peer()->SetItemIndex(index);
    }
}

void TComboBox::ClearItems() { SetItems({}); }

int TComboBox::ItemIndex() const { return Peer() ? Peer()->ItemIndex() : itemIndex_; }

void TComboBox::SetItemIndex(int index) {
    // With 3 items, 3 and -2 both become -1.
    if (index < 0 || index >= static_cast<int>(items_.size())) index = -1;
    itemIndex_ = index;
    if (Peer()) Peer()->SetItemIndex(index);
}

std::string TComboBox::Text() const {
    const int index = ItemIndex();
    return index >= 0 && index < static_cast<int>(items_.size()) ? items_[index] : std::string();
}

void TComboBox::SelectByUser(int index) {
    if (!Enabled() || index < 0 || index >= static_cast<int>(items_.size())) return;
    SetItemIndex(index);
    // Raised here because SetItemIndex raises nothing; picking the entry already selected raises
    // it too.
    if (OnChange) Application().Dispatch([this] { OnChange(*this); });
}

void TComboBox::MakePeer(ui::detail::TPeerMaker& maker) { maker.Make(*this); }

void TComboBox::SavePeerState(ui::detail::TPeer& peer) {
    TWinControl::SavePeerState(peer);
    itemIndex_ = peer.ItemIndex();
}
