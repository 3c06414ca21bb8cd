#pragma once
// What a control that shows a caption (a label, a group box, a button) adds to its kind: the
// caption, kept in the model while the control has no window and in its window while it has
// one, and copied back when the window goes.
#include <string>

#include "platform/ui/WinControl.h"

template <class Kind>
class TCaptioned : public Kind {
public:
    using Kind::Kind;
    std::string Caption() const;
    void SetCaption(const std::string& caption);

protected:
    void SavePeerState(ui::detail::TPeer& peer) override;

private:
    std::string caption_;
};

// Defined in Captioned.cpp for the two kinds that carry a caption.
extern template class TCaptioned<TControl>;
extern template class TCaptioned<TWinControl>;
