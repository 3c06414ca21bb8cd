#pragma once
// A control is a model: it keeps its state itself while it has no window, and in its peer
// window while it has one (between the start and the end of its form's ShowModal).
#include <memory>
#include <string>

#include "platform/ui/Object.h"

class TForm;
class TWinControl;

namespace ui::detail {
class TPeer;
class TPeerMaker;
}  // namespace ui::detail

// What a control is created with; TForm::Create fills it in.
struct TControlInit {
    TForm* Form;
    TWinControl* Parent;  // nullptr only for the form itself
    std::string Name;
};

class TControl : public TObject {
public:
    explicit TControl(const TControlInit& init);
    ~TControl() override;  // where the peer's type is complete
    TControl(const TControl&) = delete;
    TControl& operator=(const TControl&) = delete;

    const std::string& Name() const { return name_; }
    TWinControl* Parent() const { return parent_; }
    TForm* OwnerForm() const { return form_; }

    // Position inside the parent, in pixels at 96 DPI. A width or height of 0 lets a label
    // size itself to its caption.
    void SetBounds(int left, int top, int width, int height);
    int Left() const { return left_; }
    int Top() const { return top_; }
    int Width() const { return width_; }
    int Height() const { return height_; }

    bool Enabled() const;
    void SetEnabled(bool enabled);
    bool Visible() const { return visible_; }
    void SetVisible(bool visible) { visible_ = visible; }

    // The native window (an HWND) while there is one, otherwise nullptr.
    void* Handle() const;

    // Backend use: the backend makes the window of each kind of control through the maker's
    // overload for that kind; a peer takes over the state that lives in a window; detaching
    // copies that state back into the model first.
    virtual void MakePeer(ui::detail::TPeerMaker& maker) = 0;
    ui::detail::TPeer* Peer() const { return peer_.get(); }
    void AttachPeer(std::unique_ptr<ui::detail::TPeer> peer);
    void DetachPeer();

protected:
    virtual void SavePeerState(ui::detail::TPeer& peer);

private:
    std::string name_;
    TWinControl* parent_;
    TForm* form_;
    int left_ = 0, top_ = 0, width_ = 0, height_ = 0;
    bool enabled_ = true;
    bool visible_ = true;
    std::unique_ptr<ui::detail::TPeer> peer_;
};
