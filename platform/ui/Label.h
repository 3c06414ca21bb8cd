/*
 * A caption that takes no focus and holds no children, as it builds on TControl, not TWinControl.
 */
#pragma once
#include <string>

#include "platform/ui/Captioned.h"

class TLabel : public TCaptioned<TControl> {
public:
    using TCaptioned::TCaptioned;
    bool WordWrap() const { return wordWrap_; }
    /* Only stored; an existing peer is not told. */
    void SetWordWrap(bool wordWrap) { wordWrap_ = wordWrap; }
    void MakePeer(ui::detail::TPeerMaker& maker) override;

private:
    bool wordWrap_ = false;
};
