#include "platform/ui/Control.h"

#include "platform/ui/Application.h"
#include "platform/ui/Form.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/Label.h"
#include "platform/ui/detail/Backend.h"

TControl::TControl(const TControlInit& init)
    : name_(init.Name), parent_(init.Parent), form_(init.Form) {}

// Defined where Backend.h is included, since destroying peer_ needs the complete TPeer.
TControl::~TControl() = default;

void TControl::SetBounds(int left, int top, int width, int height) {
    left_ = left;
    top_ = top;
    width_ = width;
    height_ = height;
}

bool TControl::Enabled() const { return peer_ ? peer_->Enabled() : enabled_; }

void TControl::SetEnabled(bool enabled) {
    enabled_ = enabled;
    if (peer_) peer_->SetEnabled(enabled);
}

void* TControl::Handle() const { return peer_ ? peer_->Handle() : nullptr; }

void TControl::AttachPeer(std::unique_ptr<ui::detail::TPeer> peer) { peer_ = std::move(peer); }

void TControl::DetachPeer() {
    if (!peer_) return;
    // Must precede the reset: overrides read the live peer, and afterwards the getters answer from
    // the saved fields.
    SavePeerState(*peer_);
    peer_.reset();
}

void TControl::SavePeerState(ui::detail::TPeer& peer) { enabled_ = peer.Enabled(); }

bool TWinControl::Focused() const {
    if (Peer()) return Peer()->Focused();
    return OwnerForm() && OwnerForm()->ActiveControl() == this;
}

void TWinControl::SetFocus() {
    if (Peer()) {
        Peer()->SetFocus();
        return;
    }
    // A form does not ask itself to move the focus to itself.
    if (OwnerForm() && OwnerForm() != this) OwnerForm()->MoveFocus(this);
}

void TWinControl::Enter() {
    // The form is told before the handler runs, so an exception in OnEnter, caught by Dispatch,
    // cannot prevent it.
    if (OwnerForm()) OwnerForm()->NoteFocus(this, true);
    Application().Dispatch([this] { DoEnter(); });
}

void TWinControl::Exit() {
    if (OwnerForm()) OwnerForm()->NoteFocus(this, false);
    Application().Dispatch([this] { DoExit(); });
}

void TWinControl::DoEnter() {
    if (OnEnter) OnEnter(*this);
}

void TWinControl::DoExit() {
    if (OnExit) OnExit(*this);
}

void TLabel::MakePeer(ui::detail::TPeerMaker& maker) { maker.Make(*this); }

void TGroupBox::MakePeer(ui::detail::TPeerMaker& maker) { maker.Make(*this); }
