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
    ui::detail::TControlKind Kind() const override { return ui::detail::TControlKind::Label; }

protected:
    void SavePeerState(ui::detail::TPeer& peer) override;

private:
    std::string caption_;
    bool wordWrap_ = false;
};
