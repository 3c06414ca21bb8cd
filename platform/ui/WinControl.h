#pragma once
// A control that can hold others and take the focus.
#include <vector>

#include "platform/ui/Control.h"

class TWinControl : public TControl {
public:
    using TControl::TControl;

    // Direct children, in creation order.
    const std::vector<TControl*>& Children() const { return children_; }

    bool Focused() const;
    // Moves the focus here: the control that had it is told first (Exit), then this one
    // (Enter). Asked for while a focus change is under way (from an Exit handler, say), the
    // move happens once that change is complete, as a posted request does on real windows.
    void SetFocus();
    // Whether the Tab key stops here.
    virtual bool TabStop() const { return false; }

private:
    friend class TControl;
    std::vector<TControl*> children_;
};
