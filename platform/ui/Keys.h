#pragma once
// The characters of the keys that reach the models' key handling as typed characters, as a
// native edit or the dialog manager receives them (WM_CHAR).
namespace ui {
inline constexpr char kEscape = '\x1b';
inline constexpr char kTab = '\t';
inline constexpr char kEnter = '\r';
inline constexpr char kBackspace = '\b';
}  // namespace ui
