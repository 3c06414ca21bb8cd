#include "platform/ui/Button.h"

#include "platform/ui/Application.h"
#include "platform/ui/Form.h"
#include "platform/ui/detail/Backend.h"

std::string TButton::Caption() const { return Peer() ? Peer()->Text() : caption_; }

void TButton::SetCaption(const std::string& caption) {
    caption_ = caption;
    if (Peer()) Peer()->SetText(caption);
}

void TButton::Click() {
    if (!Enabled()) return;
    if (OnClick) Application().Dispatch([this] { OnClick(*this); });
    if (modalResult_ != mrNone && OwnerForm()) OwnerForm()->SetModalResult(modalResult_);
}

void TButton::Press() {
    if (!Enabled()) return;
    SetFocus();
    Click();
}

void TButton::MakePeer(ui::detail::TPeerMaker& maker) { maker.Make(*this); }

void TButton::SavePeerState(ui::detail::TPeer& peer) {
    TWinControl::SavePeerState(peer);
    caption_ = peer.Text();
}
