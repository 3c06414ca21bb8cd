/*
 * Switches a caption between model and peer; the bodies stay here because both kinds are
 * instantiated below.
 */
#include "platform/ui/Captioned.h"

#include "platform/ui/detail/Backend.h"

template <class Kind>
std::string TCaptioned<Kind>::Caption() const {
    return this->Peer() ? this->Peer()->Text() : caption_;
}

template <class Kind>
void TCaptioned<Kind>::SetCaption(const std::string& caption) {
    caption_ = caption;
    if (this->Peer()) this->Peer()->SetText(caption);
}

template <class Kind>
void TCaptioned<Kind>::SavePeerState(ui::detail::TPeer& peer) {
    // Runs from DetachPeer while the peer still exists, so its text can be read.
    Kind::SavePeerState(peer);
    caption_ = peer.Text();
}

template class TCaptioned<TControl>;
template class TCaptioned<TWinControl>;
