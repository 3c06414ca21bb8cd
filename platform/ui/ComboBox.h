#pragma once
// A pick-only drop-down list: the user chooses one of the items, and cannot type.
#include <string>
#include <vector>

#include "platform/ui/WinControl.h"

class TComboBox : public TWinControl {
public:
    using TWinControl::TWinControl;

    const std::vector<std::string>& Items() const { return items_; }
    void SetItems(std::vector<std::string> items);  // nothing selected afterwards
    void AddItem(std::string item);
    void ClearItems();             // no items and nothing selected
    int ItemIndex() const;         // -1 when nothing is selected
    void SetItemIndex(int index);  // out of range selects nothing; no OnChange
    std::string Text() const;      // the selected item, "" when none

    // User action: pick an entry, then raise OnChange. Ignored when disabled or out of range.
    void SelectByUser(int index);
    TNotifyEvent OnChange;

    bool TabStop() const override { return true; }
    void MakePeer(ui::detail::TPeerMaker& maker) override;

protected:
    void SavePeerState(ui::detail::TPeer& peer) override;

private:
    std::vector<std::string> items_;
    int itemIndex_ = -1;
};
