#pragma once
// A framed, captioned group; the positions of its children are relative to it.
#include <string>

#include "platform/ui/Captioned.h"

class TGroupBox : public TCaptioned<TWinControl> {
public:
    using TCaptioned::TCaptioned;
    void MakePeer(ui::detail::TPeerMaker& maker) override;
};
