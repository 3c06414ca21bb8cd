#pragma once
// A single-line edit box. Selection positions count characters from 0.
#include <string>

#include "platform/ui/WinControl.h"

class TEdit : public TWinControl {
public:
    using TWinControl::TWinControl;

    std::string Text() const;
    void SetText(const std::string& text);  // the caret goes to the start; raises OnChange
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool readOnly);
    // Whether the text is UTF-8, as paths are, rather than text of the ANSI code page; its
    // window then shows every character of it. Set before the form is shown.
    bool Utf8Text() const { return utf8Text_; }
    void SetUtf8Text(bool utf8) { utf8Text_ = utf8; }
    int SelStart() const;
    void SetSelStart(int start);  // also empties the selection
    int SelLength() const;
    void SetSelLength(int length);  // from SelStart on
    void SelectAll();

    TNotifyEvent OnChange;
    TKeyPressEvent OnKeyPress;

    // User actions, called by both backends, beside Enter and Exit of every control that takes
    // the focus. A typed character: KeyPress decides; unless it replaced the key by 0, the edit
    // puts it in place of the selection (backspace deletes, as a native edit does).
    void TypeChar(char key);
    // The text has changed (a native edit tells its peer; the model calls it itself).
    void Changed();

    bool TabStop() const override { return true; }
    void MakePeer(ui::detail::TPeerMaker& maker) override;

protected:
    void ArrivingByKeyboard() override { SelectAll(); }
    virtual void KeyPress(char& key);  // raises OnKeyPress
    void SavePeerState(ui::detail::TPeer& peer) override;

private:
    void InsertIntoModel(char key);
    void SetSelectionInModel(int start, int length);

    std::string text_;
    bool readOnly_ = false;
    bool utf8Text_ = false;
    int selStart_ = 0, selLength_ = 0;
};
