/*
 * Keeps an edit's text and selection in the model's own fields, or in the peer while there is one,
 * so each accessor first asks Peer(). A typed character goes through TypeChar to KeyPress, which
 * may change or cancel it, and then to the peer or to InsertIntoModel. Changes made in the model
 * call Changed() directly, while a native window reports its own. When the peer goes,
 * SavePeerState copies text and selection back.
 */
#include "platform/ui/Edit.h"

#include <algorithm>

#include "platform/ui/Application.h"
#include "platform/ui/Keys.h"
#include "platform/ui/detail/Backend.h"

std::string TEdit::Text() const { return Peer() ? Peer()->Text() : text_; }

void TEdit::SetText(const std::string& text) {
    if (Peer()) {
        Peer()->SetText(text);  // the window reports the change itself
        return;
    }
    // Compared before the assignment: setting an equal text still resets the caret but raises no
    // OnChange.
    const bool changed = text != text_;
    text_ = text;
    selStart_ = selLength_ = 0;
    if (changed) Changed();
}

void TEdit::SetReadOnly(bool readOnly) {
    readOnly_ = readOnly;
    if (Peer()) Peer()->SetReadOnly(readOnly);
}

int TEdit::SelStart() const { return Peer() ? Peer()->Selection().first : selStart_; }

int TEdit::SelLength() const { return Peer() ? Peer()->Selection().second : selLength_; }

void TEdit::SetSelStart(int start) {
    if (Peer())
        Peer()->SetSelection(start, 0);
    else
        SetSelectionInModel(start, 0);
}

void TEdit::SetSelLength(int length) {
    // Read first, because setting the selection needs both ends: only the length changes and the
    // start stays.
    const int start = SelStart();
    if (Peer())
        Peer()->SetSelection(start, length);
    else
        SetSelectionInModel(start, length);
}

void TEdit::SelectAll() {
    const int length = static_cast<int>(Text().size());
    if (Peer())
        Peer()->SetSelection(0, length);
    else
        SetSelectionInModel(0, length);
}

// Out-of-range positions are clipped to the text, as a native edit does.
void TEdit::SetSelectionInModel(int start, int length) {
    const int size = static_cast<int>(text_.size());
    // The start is clipped first, since the room left for the length depends on it: with 5
    // characters, start 3 and length 10 give 3 and 2, and start 9 gives an empty selection at 5.
    start = std::clamp(start, 0, size);
    selStart_ = start;
    selLength_ = std::clamp(length, 0, size - start);
}

void TEdit::TypeChar(char key) {
    // Set only once KeyPress has returned, so a key whose handler did not finish is not inserted.
    bool handled = false;
    Application().Dispatch([&] {
        KeyPress(key);
        handled = true;
    });
    if (!handled || key == 0) return;
    if (Peer())
        Peer()->InsertChar(key);
    else
        InsertIntoModel(key);
}

void TEdit::MakePeer(ui::detail::TPeerMaker& maker) { maker.Make(*this); }

void TEdit::Changed() {
    if (OnChange) Application().Dispatch([this] { OnChange(*this); });
}

void TEdit::KeyPress(char& key) {
    if (OnKeyPress) OnKeyPress(*this, key);
}

// What a native single-line edit does with a typed character: printable ones replace the
// selection, backspace deletes the selection or the character before the caret, other
// control characters insert nothing; a read-only edit changes nothing.
void TEdit::InsertIntoModel(char key) {
    if (readOnly_) return;
    const auto start = static_cast<std::size_t>(selStart_);
    const auto length = static_cast<std::size_t>(selLength_);
    std::string text = text_;
    std::size_t caret = start;
    if (key == ui::kBackspace) {
        if (length > 0) {
            text.erase(start, length);
        } else if (start > 0) {
            // With "abc" and the caret at 2, this leaves "ac" and the caret at 1.
            text.erase(start - 1, 1);
            caret = start - 1;
        } else {
            return;
        }
    } else if (static_cast<unsigned char>(key) < 32) {
        // The cast matters where char is signed: bytes from 128 up would be negative and be
        // dropped as control characters.
        return;
    } else {
        // With "abcd", start 1 and length 2, typing x gives "axd" and the caret at 2.
        text.replace(start, length, 1, key);
        caret = start + 1;
    }
    // Typing a over a selected a changes nothing and raises no event. Text and caret are both
    // stored before Changed(), so a handler sees the finished state.
    const bool changed = text != text_;
    text_ = std::move(text);
    selStart_ = static_cast<int>(caret);
    selLength_ = 0;
    if (changed) Changed();
}

void TEdit::SavePeerState(ui::detail::TPeer& peer) {
    TWinControl::SavePeerState(peer);
    // Written straight to the field, so detaching raises no OnChange. The text must come before
    // the selection, which is clipped to its length.
    text_ = peer.Text();
    const auto [start, length] = peer.Selection();
    SetSelectionInModel(start, length);
}
