/*
 * Owns the controls of a dialog and keeps its focus, tab order and modal result. A new control
 * enters three lists: owned_ for its lifetime, all_ for lookup and tab order, and its parent's
 * children_ for layout; Release undoes the last two. In a form without windows, keys enter at
 * PressKey, and focus changes go through MoveFocus, which calls Exit and Enter on the controls.
 * ShowModal leaves the waiting to the current backend and returns the result set meanwhile.
 */
#include "platform/ui/Form.h"

#include <algorithm>
#include <utility>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/ScopeExit.h"
#include "platform/ui/Button.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Keys.h"
#include "platform/ui/detail/Backend.h"

namespace {
// A dialog frame's border and caption at 96 DPI, for the client size of a form that does not
// size itself.
constexpr int kFrameBorder = 3;
constexpr int kCaptionHeight = 22;
// Two controls that each take the focus back from the other would otherwise never settle.
constexpr int kMaxFocusRounds = 8;
}  // namespace

// A form is its own owner form and has no parent.
TForm::TForm(std::string name) : TWinControl(TControlInit{this, nullptr, std::move(name)}) {}

TForm::~TForm() {
    // Controls go in reverse creation order, so none outlives its parent.
    while (!owned_.empty()) {
        // Before the pop, because Release still reads the control's Parent().
        Release(*owned_.back());
        owned_.pop_back();
    }
}

void TForm::CheckUniqueName(const std::string& name) const {
    if (!name.empty() && FindControl(name))
        throw Exception("A component named " + name + " already exists");
}

void TForm::Adopt(std::unique_ptr<TControl> control) {
    // The raw pointers are taken first: after the move below, control is null.
    control->Parent()->children_.push_back(control.get());
    all_.push_back(control.get());
    owned_.push_back(std::move(control));
}

// A control about to go is no longer found, focused or waited for.
void TForm::Release(TControl& control) {
    auto& siblings = control.Parent()->children_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), &control), siblings.end());
    all_.erase(std::remove(all_.begin(), all_.end(), &control), all_.end());
    if (active_ == &control) active_ = nullptr;
    if (pendingFocus_ == &control) pendingFocus_ = nullptr;
}

TControl* TForm::FindControl(std::string_view name) const {
    // The form itself is not in all_, so its own name is never found here.
    for (TControl* control : all_)
        if (control->Name() == name) return control;
    return nullptr;
}

void TForm::SetCaption(const std::string& caption) {
    caption_ = caption;
    if (Peer()) Peer()->SetText(caption);
}

void TForm::SetDesignBounds(int left, int top, int width, int height) {
    designLeft_ = left;
    designTop_ = top;
    designWidth_ = width;
    designHeight_ = height;
    SetBounds(left, top, width, height);
}

int TForm::ClientWidth() const {
    // A designed width of 300 gives 294. The height also loses the caption: 200 gives 172.
    if (!autoSize_) return std::max(0, designWidth_ - 2 * kFrameBorder);
    int right = 0;
    // Only direct children count, hidden ones included; children at 10 with width 80 and at 50
    // with width 100 give 150. Without children the size is 0.
    for (TControl* control : Children())
        right = std::max(right, control->Left() + control->Width());
    return right;
}

int TForm::ClientHeight() const {
    if (!autoSize_) return std::max(0, designHeight_ - 2 * kFrameBorder - kCaptionHeight);
    int bottom = 0;
    for (TControl* control : Children())
        bottom = std::max(bottom, control->Top() + control->Height());
    return bottom;
}

int TForm::ShowModal() {
    // Thrown before the scope guard exists, so a refused second call leaves the running one marked
    // as showing.
    if (showing_) throw Exception("Cannot make a visible window modal");
    // A result left from an earlier showing must not count for this one.
    modalResult_ = mrNone;
    showing_ = true;
    rtl::TScopeExit hide([this] { showing_ = false; });
    ui::detail::CurrentBackend().RunModal(*this);
    return modalResult_;
}

void TForm::SetModalResult(int result) {
    modalResult_ = result;
    // While the form is not showing, the result is only stored, and the next ShowModal resets it.
    if (showing_) ui::detail::CurrentBackend().ModalResultChanged(*this);
}

void TForm::Close() { SetModalResult(mrCancel); }

void TForm::NoteFocus(TWinControl* control, bool arrived) {
    // A departure clears active_ only if it still names that control, so one reported late cannot
    // wipe out a newer arrival.
    if (arrived)
        active_ = control;
    else if (active_ == control)
        active_ = nullptr;
}

void TForm::MoveFocus(TWinControl* target) {
    if (!target || !target->Enabled() || !target->Visible()) return;
    // A request made by an Exit or Enter handler is parked, and a later one replaces it. If A asks
    // for the focus back while it moves to B, round 1 still enters B and round 2 returns to A.
    if (movingFocus_) {
        pendingFocus_ = target;
        return;
    }
    for (int round = 0; target && round < kMaxFocusRounds; ++round) {
        if (active_ == target) break;
        movingFocus_ = true;
        if (TWinControl* old = active_) old->Exit();
        // Before Enter, so that an OnEnter handler finds the selection made and can change it.
        target->ArrivingByKeyboard();
        target->Enter();
        movingFocus_ = false;
        // Taking the request also clears it; one still left after the last round is dropped.
        target = std::exchange(pendingFocus_, nullptr);
    }
}

void TForm::SelectNext(bool forward) {
    std::vector<TWinControl*> stops;
    for (TControl* control : all_) {
        auto* win = dynamic_cast<TWinControl*>(control);
        if (win && win->TabStop() && win->Enabled() && win->Visible()) stops.push_back(win);
    }
    if (stops.empty()) return;
    const auto n = static_cast<int>(stops.size());
    const auto at = std::find(stops.begin(), stops.end(), active_);
    int next = 0;
    if (at != stops.end()) {
        const int here = static_cast<int>(at - stops.begin());
        // Adding n - 1 steps back without going negative: with 3 stops, back from 0 gives 2, and
        // forward from 2 gives 0.
        next = (here + (forward ? 1 : n - 1)) % n;
    } else if (!forward) {
        // When the focus is on no tab stop, going back starts at the last one and going forward at
        // the first.
        next = n - 1;
    }
    MoveFocus(stops[next]);
}

void TForm::PressKey(char key) {
    if (key == ui::kTab) {
        SelectNext(true);
        return;
    }
    if (key == ui::kEnter) return;
    if (key == ui::kEscape) {
        Escape();
        return;
    }
    // Without a focused edit the key is dropped.
    if (auto* edit = dynamic_cast<TEdit*>(active_)) edit->TypeChar(key);
}

void TForm::Escape() {
    for (TControl* control : all_) {
        auto* button = dynamic_cast<TButton*>(control);
        if (button && button->Cancel() && button->Enabled() && button->Visible()) {
            button->Click();
            return;
        }
    }
    // The edit's OnKeyPress sees the key, but the model inserts nothing for it.
    if (auto* edit = dynamic_cast<TEdit*>(active_)) edit->TypeChar(ui::kEscape);
}
