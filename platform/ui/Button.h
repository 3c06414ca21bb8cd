#pragma once
#include <string>

#include "platform/ui/Captioned.h"

class TButton : public TCaptioned<TWinControl> {
public:
    using TCaptioned::TCaptioned;

    int ModalResult() const { return modalResult_; }
    void SetModalResult(int result) { modalResult_ = result; }
    // The cancel role: Escape anywhere in the form presses this button.
    bool Cancel() const { return cancel_; }
    void SetCancel(bool cancel) { cancel_ = cancel; }

    TNotifyEvent OnClick;
    // User action: ignored when disabled; raises OnClick through Application().Dispatch, then
    // closes the form with ModalResult when that is not mrNone.
    void Click();
    // User action: a click with the mouse. The button takes the focus first, so the focused
    // edit's Exit runs as it does on real windows (BM_CLICK does the same), then Click.
    void Press();

    bool TabStop() const override { return true; }
    void MakePeer(ui::detail::TPeerMaker& maker) override;

private:
    int modalResult_ = mrNone;
    bool cancel_ = false;
};
