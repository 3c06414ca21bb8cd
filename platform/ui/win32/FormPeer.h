#pragma once
// The form's window, the parent of every control's window, and the form's notion of which
// control has the focus. Peers are children of the form's window, placed at the form position
// of their layout position (a group box's children are offset by the group box), so that every
// WM_COMMAND reaches the form directly and IsDialogMessage sees one flat tab order: the
// creation order.
#include <memory>
#include <vector>

#include "platform/ui/win32/WindowPeer.h"

class TButton;
class TComboBox;
class TControl;
class TEdit;
class TForm;
class TGroupBox;
class TLabel;
class TWinControl;

namespace ui::detail::win32 {

// Each kind's peer, made in the file of its kind: its window with the kind's own creation
// arguments, the model's state put into it before the window becomes its keeper.
std::unique_ptr<TPeer> CreatePeer(TLabel& label, TFormPeer& form);
std::unique_ptr<TPeer> CreatePeer(TGroupBox& group, TFormPeer& form);
std::unique_ptr<TPeer> CreatePeer(TEdit& edit, TFormPeer& form);
std::unique_ptr<TPeer> CreatePeer(TComboBox& list, TFormPeer& form);
std::unique_ptr<TPeer> CreatePeer(TButton& button, TFormPeer& form);

// Like a dialog, the form keeps its focused control while another window (a message box, the
// open dialog) is active, so Enter and Exit run only when the focus moves between the form's
// controls.
class TFormPeer : public TWindowPeer, private TPeerMaker {
public:
    TFormPeer(TForm& form, HWND owner);

    void CreateControls();
    void DestroyControls();

    bool ChangingFocus() const { return focusDepth_ > 0; }
    void FocusArrived(TInputPeer& peer);
    void FocusLeaving(TInputPeer& peer, HWND next);
    // Windows gives the focus to no window when it disables the one that has it, and keys
    // then reach no control (Escape included) until a click. The form still counts that
    // control as its focused one; enabled again while nothing else has taken the focus, it
    // gets the window focus back, without a new Enter since the form's focus never moved.
    void Reenabled(TInputPeer& peer);

    LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

    // A control's window: its place, the form position of the control's layout position (a
    // group box's children offset by the group box), with the style of its visibility and
    // state; a kind adds its own style bits and may change the size before it creates the
    // window.
    struct TPlace {
        int Left, Top, Width, Height;
        DWORD Style;
    };
    TPlace PlaceOf(const TControl& control) const;
    HWND CreateChild(const TControl& control, const char* windowClass, const std::string& text,
                     TPlace place, DWORD exStyle, bool unicode);

private:
    static HWND CreateFormWindow(TForm& form, HWND owner);
    static void RegisterFormClass();

    // TPeerMaker
    void Make(TLabel& label) override;
    void Make(TGroupBox& group) override;
    void Make(TEdit& edit) override;
    void Make(TComboBox& list) override;
    void Make(TButton& button) override;

    void OnCommand(WPARAM wParam, LPARAM lParam);

    TForm& form_;
    TWinControl* logical_ = nullptr;
    int focusDepth_ = 0;
    bool closing_ = false;
    int nextId_;
    std::vector<HWND> groups_;
};

}  // namespace ui::detail::win32
