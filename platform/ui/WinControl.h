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

    TNotifyEvent OnEnter, OnExit;

    // User actions, called by both backends: the focus has arrived here, or has left. The form
    // learns it first, then the handler runs through Application().Dispatch.
    void Enter();
    void Exit();

protected:
    virtual void DoEnter();  // raises OnEnter
    virtual void DoExit();   // raises OnExit
    // The focus is moving here on a form without windows (Tab, SetFocus, the first tab stop
    // of a form that appears); an edit selects its whole text, as the dialog manager does.
    virtual void ArrivingByKeyboard() {}

private:
    friend class TForm;
    std::vector<TControl*> children_;
};
