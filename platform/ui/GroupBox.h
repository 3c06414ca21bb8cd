#pragma once
// A framed, captioned group; the positions of its children are relative to it.
#include <string>

#include "platform/ui/WinControl.h"

class TGroupBox : public TWinControl {
public:
    using TWinControl::TWinControl;
    std::string Caption() const;
    void SetCaption(const std::string& caption);
    void MakePeer(ui::detail::TPeerMaker& maker) override;

protected:
    void SavePeerState(ui::detail::TPeer& peer) override;

private:
    std::string caption_;
};
