/*
 * Carries a button's user actions through to its handler and its form's modal result.
 */
#include "platform/ui/Button.h"

#include "platform/ui/Application.h"
#include "platform/ui/Form.h"
#include "platform/ui/detail/Backend.h"

void TButton::Click() {
    if (!Enabled()) return;
    if (OnClick) Application().Dispatch([this] { OnClick(*this); });
    // Read after the handler, which may change it; Dispatch catches what OnClick throws.
    if (modalResult_ != mrNone && OwnerForm()) OwnerForm()->SetModalResult(modalResult_);
}

void TButton::Press() {
    if (!Enabled()) return;
    SetFocus();
    Click();
}

void TButton::MakePeer(ui::detail::TPeerMaker& maker) { maker.Make(*this); }
