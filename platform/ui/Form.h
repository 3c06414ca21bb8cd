#pragma once
// A top-level window that owns its controls and is shown modally.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/WinControl.h"

class TForm : public TWinControl {
public:
    explicit TForm(std::string name);
    ~TForm() override;

    // The form owns every control it creates; creation order is the tab order. Names are
    // unique within the form (an empty name excepted).
    template <class C>
    C& Create(std::string name, TWinControl& parent) {
        CheckUniqueName(name);
        auto control = std::make_unique<C>(TControlInit{this, &parent, std::move(name)});
        C& result = *control;
        Adopt(std::move(control));
        return result;
    }
    const std::vector<TControl*>& AllControls() const { return all_; }
    TControl* FindControl(std::string_view name) const;

    const std::string& Caption() const { return caption_; }
    void SetCaption(const std::string& caption);
    // The designed position and outer size of the window.
    void SetDesignBounds(int left, int top, int width, int height);
    // With AutoSize the client area is fitted to the controls.
    bool AutoSize() const { return autoSize_; }
    void SetAutoSize(bool autoSize) { autoSize_ = autoSize; }
    // The client area's size: fitted to the content with AutoSize, otherwise the designed size
    // less a dialog frame.
    int ClientWidth() const;
    int ClientHeight() const;

    // Runs the backend's modal loop until ModalResult() is not mrNone, and returns it.
    int ShowModal();
    bool Showing() const { return showing_; }
    int ModalResult() const { return modalResult_; }
    void SetModalResult(int result);
    void Close();  // the close box: ModalResult becomes mrCancel

    // The control that has the focus (the last one that had it, while the form is inactive).
    TWinControl* ActiveControl() const { return active_; }
    // Keyboard navigation of a form without windows, as the dialog manager does it on real
    // ones: Tab moves to the next tab stop, Escape presses the Cancel button (or reaches the
    // focused edit when there is none), Enter does nothing (there is no default button), any
    // other key is typed into the focused edit.
    void PressKey(char key);
    void SelectNext(bool forward = true);
    // The Escape key, on either backend: it presses the Cancel button (the first enabled,
    // visible one); a form without one lets the focused edit see the key.
    void Escape();

    // The form's own window is made by the backend's modal loop, not by a peer maker.
    void MakePeer(ui::detail::TPeerMaker&) override {}

private:
    friend class TWinControl;
    void CheckUniqueName(const std::string& name) const;
    void Adopt(std::unique_ptr<TControl> control);
    void Release(TControl& control);
    void MoveFocus(TWinControl* target);
    void NoteFocus(TWinControl* control, bool arrived);

    std::vector<std::unique_ptr<TControl>> owned_;
    std::vector<TControl*> all_;
    std::string caption_;
    int designLeft_ = 0, designTop_ = 0, designWidth_ = 0, designHeight_ = 0;
    bool autoSize_ = false;
    int modalResult_ = mrNone;
    bool showing_ = false;
    TWinControl* active_ = nullptr;
    bool movingFocus_ = false;
    TWinControl* pendingFocus_ = nullptr;
};
