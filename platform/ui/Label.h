#pragma once
#include <string>

#include "platform/ui/Control.h"

class TLabel : public TControl {
public:
    using TControl::TControl;
    std::string Caption() const;
    void SetCaption(const std::string& caption);
    bool WordWrap() const { return wordWrap_; }
    void SetWordWrap(bool wordWrap) { wordWrap_ = wordWrap; }
    void MakePeer(ui::detail::TPeerMaker& maker) override;

protected:
    void SavePeerState(ui::detail::TPeer& peer) override;

private:
    std::string caption_;
    bool wordWrap_ = false;
};
