#include "platform/ui/Control.h"

#include <algorithm>

#include "platform/rtl/Exceptions.h"
#include "platform/ui/Form.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/Label.h"
#include "platform/ui/detail/Backend.h"

TControl::TControl(const TControlInit& init)
    : name_(init.name), parent_(init.parent), form_(init.form) {
    if (!parent_) return;  // the form itself
    if (!name_.empty() && form_->FindControl(name_))
        throw Exception("A component named " + name_ + " already exists");
    parent_->children_.push_back(this);
    form_->all_.push_back(this);
}

TControl::~TControl() {
    if (!parent_) return;
    auto& siblings = parent_->children_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    auto& all = form_->all_;
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
    if (form_->active_ == this) form_->active_ = nullptr;
    if (form_->pendingFocus_ == this) form_->pendingFocus_ = nullptr;
}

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
    if (OwnerForm() && OwnerForm() != this) OwnerForm()->MoveFocus(this);
}

std::string TLabel::Caption() const { return Peer() ? Peer()->Text() : caption_; }

void TLabel::SetCaption(const std::string& caption) {
    caption_ = caption;
    if (Peer()) Peer()->SetText(caption);
}

void TLabel::SavePeerState(ui::detail::TPeer& peer) {
    TControl::SavePeerState(peer);
    caption_ = peer.Text();
}

std::string TGroupBox::Caption() const { return Peer() ? Peer()->Text() : caption_; }

void TGroupBox::SetCaption(const std::string& caption) {
    caption_ = caption;
    if (Peer()) Peer()->SetText(caption);
}

void TGroupBox::SavePeerState(ui::detail::TPeer& peer) {
    TControl::SavePeerState(peer);
    caption_ = peer.Text();
}
