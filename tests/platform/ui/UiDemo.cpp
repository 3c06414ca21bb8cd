// Shows a form of group boxes, labels, edits, pick-only lists and buttons at fixed positions,
// for looking at the Win32 backend's layout (take a screenshot while it is up). Closes by
// itself after the number of seconds given as its argument, or with the Exit button.
#include <windows.h>

#include <cstdlib>

#include "floatedit/FloatEdit.h"
#include "platform/ui/Button.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Form.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/Label.h"

namespace {

// A timer callback has a fixed signature with no room for the form, so it finds the form here.
// Null until main has built the form.
TForm* shown = nullptr;

// Windows calls this through the message loop of the thread that set the timer, so the form is
// closed on its own thread.
void CALLBACK CloseForm(HWND, UINT, UINT_PTR, DWORD) {
    if (shown) shown->Close();
}

// The form owns the control and the caller gets a reference. Names must differ across the whole
// form, since Create throws on a repeated one. Positions count from the parent's corner, as the
// small offsets inside the lower groups show.
template <class C>
C& Place(TForm& form, TWinControl& parent, const char* name, int left, int top, int width = 0,
         int height = 0) {
    C& control = form.Create<C>(name, parent);
    control.SetBounds(left, top, width, height);
    return control;
}

TLabel& Label(TForm& form, TWinControl& parent, const char* name, const char* caption, int left,
              int top) {
    TLabel& label = Place<TLabel>(form, parent, name, left, top);
    label.SetCaption(caption);
    return label;
}

TGroupBox& Group(TForm& form, const char* name, const char* caption, int top, int height) {
    TGroupBox& group = Place<TGroupBox>(form, form, name, 0, top, 441, height);
    group.SetCaption(caption);
    return group;
}

// Makes an edit with five decimals and a range of plus or minus 99999999.99999. The text is set to
// a zero with five decimals, which stays for callers that set no value, such as MinYEdit.
TFloatEdit& Bound(TForm& form, TWinControl& parent, const char* name, int left, int top) {
    TFloatEdit& edit = Place<TFloatEdit>(form, parent, name, left, top, 105, 21);
    edit.SetText("0.00000");
    edit.SetDigits(5);
    edit.SetMin(-99999999.99999L);
    edit.SetMax(99999999.99999L);
    return edit;
}

}  // namespace

int main(int argc, char** argv) {
    TForm form("DemoForm");
    form.SetCaption("Toolkit Layout");
    form.SetDesignBounds(100, 80, 449, 324);
    // The size above is only a start: the client area is then fitted to the groups, to 441 wide
    // and 232 + 65 = 297 high.
    form.SetAutoSize(true);

    // Each group starts one pixel above the end of the one before, so their edges overlap: this
    // one ends at 105 and the next starts at 104. Keep that step when a height changes.
    TGroupBox& file = Group(form, "FileGroup", "Source File", 0, 105);
    Label(form, file, "SourceLabel", "Source", 8, 24);
    Place<TEdit>(form, file, "SourceEdit", 80, 20, 329, 21).SetText("C:\\data\\roads.shp");
    Place<TButton>(form, file, "BrowseButton", 408, 20, 25, 21).SetCaption("...");
    TLabel& wrapped = Label(form, file, "BoundsLabel", "Bounds coordinates", 80, 48);
    // Wrapping needs a width to wrap in, so the zero size that Label passes is replaced by 55 by
    // 26.
    wrapped.SetBounds(80, 48, 55, 26);
    wrapped.SetWordWrap(true);
    Label(form, file, "MinXLabel", "MinX", 144, 52);
    Bound(form, file, "MinXEdit", 176, 48).SetValue(-1234.5L);
    Label(form, file, "MaxXLabel", "MaxX", 296, 52);
    Bound(form, file, "MaxXEdit", 328, 48).SetValue(98765.4321L);
    Label(form, file, "MinYLabel", "MinY", 144, 76);
    Bound(form, file, "MinYEdit", 176, 72);
    Label(form, file, "MaxYLabel", "MaxY", 296, 76);
    // This value is above the maximum set by Bound, unlike the two given to the X edits.
    Bound(form, file, "MaxYEdit", 328, 72).SetValue(1e9L);

    TGroupBox& target = Group(form, "TargetGroup", "Target", 104, 57);
    Label(form, target, "LayerLabel", "Use Layer", 8, 30);
    TComboBox& layers = Place<TComboBox>(form, target, "LayerCombo", 72, 24, 145, 21);
    layers.SetItems({"Terrain", "Roads", "Water"});
    // The items must be there first, because an index outside the list selects nothing.
    layers.SetItemIndex(0);
    TGroupBox& inner = Place<TGroupBox>(form, target, "InnerGroup", 232, 8, 201, 41);
    inner.SetCaption("Inner Group");
    Label(form, inner, "InnerA", "0.0", 8, 12);
    Label(form, inner, "InnerB", "1000.0", 96, 12);
    Label(form, inner, "InnerC", "0.0", 8, 26);
    Label(form, inner, "InnerD", "1000.0", 96, 26);

    TGroupBox& data = Group(form, "DataGroup", "Data", 160, 73);
    Label(form, data, "KindLabel", "Shape type", 8, 22);
    TEdit& kind = Place<TEdit>(form, data, "KindEdit", 72, 16, 121, 21);
    kind.SetText("Arc");
    kind.SetReadOnly(true);
    Label(form, data, "ColumnLabel", "Select", 8, 46);
    TComboBox& columns = Place<TComboBox>(form, data, "ColumnCombo", 72, 40, 145, 21);
    columns.SetItems({"Select All", "NAME", "KIND"});
    columns.SetItemIndex(0);
    Label(form, data, "ValueLabel", "Value", 248, 44);
    // Left without items, to show an empty list beside the filled ones.
    Place<TComboBox>(form, data, "ValueCombo", 288, 40, 145, 21);

    TGroupBox& action = Group(form, "ActionGroup", "Action", 232, 65);
    Place<TButton>(form, action, "RunButton", 8, 16, 75, 25).SetCaption("Import");
    Label(form, action, "CountLabel", "Importing:", 112, 20);
    Place<TEdit>(form, action, "CountEdit", 168, 16, 121, 21).SetText("Completed");
    TButton& exit = Place<TButton>(form, action, "ExitButton", 359, 32, 75, 25);
    exit.SetCaption("Exit");
    exit.SetModalResult(mrOk);
    // Makes Escape click this button too, so both ways out give mrOk.
    exit.SetCancel(true);

    // Set before the timer is started, so the callback finds the form.
    shown = &form;
    // The argument is in seconds and the timer takes milliseconds, so 5 becomes 5000. Without an
    // argument no timer runs and the form stays up until it is closed. Text that is not a number
    // counts as 0 and closes the form almost at once.
    if (argc > 1) SetTimer(nullptr, 0, static_cast<UINT>(std::atoi(argv[1]) * 1000), &CloseForm);
    // The exit code tells how the form was closed: 0 for the Exit button or Escape, 1 for the
    // timer or the close box, which give mrCancel.
    return form.ShowModal() == mrOk ? 0 : 1;
}
