#pragma once
// The names by which the windows of a shown form are found and driven from outside the
// toolkit: the one declaration of each, for the Win32 backend and for the programs that drive
// it (the reference host's driver, tests).
//
// - Every control's window, and the form's, carries the property kControlNameProperty: a
//   global atom (GlobalAddAtomA) holding the control's name. Find a control with
//   EnumChildWindows + GetPropA + GlobalGetAtomNameA; the form's window text is its caption.
// - The registered message RegisterWindowMessageA(kSetFocusMessage), posted to an edit, list
//   or button, moves the focus there, with an edit's whole text selected as after the Tab key.
//   The backend posts it to itself to take the focus back from inside a focus change, once
//   that change is over. A driver on another thread may post it too; the reference host's
//   driver instead attaches its input to the dialog's thread, calls SetFocus and selects an
//   edit's text with EM_SETSEL.
// - Everything else is ordinary input: WM_CHAR to an edit, WM_KEYDOWN VK_TAB / VK_ESCAPE to
//   the focused control, BM_CLICK to a button, CB_SETCURSEL followed by WM_COMMAND
//   CBN_SELCHANGE to the form for a pick in a list.

namespace ui {
inline constexpr const char* kControlNameProperty = "OrvControlName";
inline constexpr const char* kSetFocusMessage = "OrvSetFocus";
}  // namespace ui
