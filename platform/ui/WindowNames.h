#pragma once
// How a program that cannot see the toolkit's objects (a host's test driver on another
// thread) finds and drives the windows of a shown form.
//
// - Every control's window, and the form's, carries the property kControlNameProperty: a
//   global atom (GlobalAddAtomA) holding the control's name. Find a control with
//   EnumChildWindows + GetPropA + GlobalGetAtomNameA; the form's window text is its caption.
// - Posting the registered message RegisterWindowMessageA(kSetFocusMessage) to an edit, list
//   or button moves the focus there, with an edit's whole text selected as after the Tab key
//   (SetFocus itself works only on the window's own thread).
// - Everything else is ordinary input: WM_CHAR to an edit, WM_KEYDOWN VK_TAB / VK_ESCAPE to
//   the focused control, BM_CLICK to a button, CB_SETCURSEL followed by WM_COMMAND
//   CBN_SELCHANGE to the form for a pick in a list.

namespace ui {
inline constexpr const char* kControlNameProperty = "OrvControlName";
inline constexpr const char* kSetFocusMessage = "OrvSetFocus";
}  // namespace ui
