// The dialog as a table of its controls: one row per control, parents before children, in
// creation order (which is also the tab order).
#include <type_traits>
#include <variant>

#include "arcview/Arcview.h"
#include "floatedit/FloatEdit.h"
#include "platform/ui/Button.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/Edit.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/Label.h"
#include "platform/ui/OpenDialog.h"

// Builds the dialog's controls from one constant table. The constructor walks the rows once: the
// kind of member pointer in a row decides which class is created, the new control's address goes
// into that member, and the Configure overload for the class applies the text, the flags and the
// handler. A row names its parent by text, which is looked up among the controls made so far, so
// moving a row above its parent breaks the walk. The file chooser is made separately, after the
// last row.
TFArcview* FArcview = nullptr;

namespace {

using THandler = void (TFArcview::*)(TObject&);
using TMember =
    std::variant<TGroupBox * TFArcview::*, TLabel * TFArcview::*, TEdit * TFArcview::*,
                 TFloatEdit * TFArcview::*, TComboBox * TFArcview::*, TButton * TFArcview::*>;

// Separate bits, joined with | in a row and tested with & when the control is made: SHPSourceEdit
// carries 1 | 16 = 17. The constructor tests kDisabled for every kind of control; the other bits
// count only where the Configure overload of that kind looks at them, so kReadOnly on a label
// would do nothing.
enum TInitialState : unsigned {
    kPlain = 0,
    kReadOnly = 1,  // edits the user cannot type into
    kWordWrap = 2,  // labels
    kDisabled = 4,
    kCancel = 8,  // the button that Escape presses; it closes with mrOk
    kPath = 16,   // an edit that shows a path, as UTF-8, in any language
};

// An aggregate filled by position, so the order of the fields is the order of the values in each
// row of kLayout.
struct TControlRow {
    const char* Name;
    TMember Member;                // also gives the control's kind
    const char* Parent;            // nullptr: the form itself
    // Null only for a list that starts empty; the other kinds pass it on without a test, so their
    // rows give at least "".
    const char* Text;              // caption, initial text, or a list's one initial item
    // Counted from the parent's corner. The group boxes placed directly on the form overlap by one
    // pixel so that their borders meet: GroupBox1 ends at 0 + 105 = 105 and GroupBox2 starts at
    // 104.
    int Left, Top, Width, Height;  // width and height 0: a label sized to its caption
    unsigned State;
    THandler Handler;  // OnClick of a button, OnChange of a list
};

// Makes the name and the member pointer from one token, so the name that FindControl looks for
// cannot drift from the member that receives the control.
#define ORV_ROW(member, ...) \
    { #member, &TFArcview::member, __VA_ARGS__ }

// clang-format off
const TControlRow kLayout[] = {
    ORV_ROW(GroupBox1,        nullptr,        "ArcView Interface File",     0,   0, 441, 105, kPlain,    nullptr),
    ORV_ROW(Label1,           "GroupBox1",    "ArcView SHP",                8,  24,   0,   0, kPlain,    nullptr),
    ORV_ROW(SHPSourceEdit,    "GroupBox1",    "",                          80,  20, 329,  21, kReadOnly | kPath, nullptr),
    ORV_ROW(SHPFileButton,    "GroupBox1",    "...",                      408,  20,  25,  21, kPlain,    &TFArcview::SHPFileButtonClick),
    ORV_ROW(Label10,          "GroupBox1",    "Bounds coordinates",        80,  48,  55,  26, kWordWrap, nullptr),
    ORV_ROW(Label18,          "GroupBox1",    "MinX",                     144,  52,   0,   0, kPlain,    nullptr),
    ORV_ROW(SHPminX,          "GroupBox1",    "0.00000",                  176,  48, 105,  21, kPlain,    nullptr),
    ORV_ROW(Label17,          "GroupBox1",    "MaxX",                     296,  52,   0,   0, kPlain,    nullptr),
    ORV_ROW(SHPmaxX,          "GroupBox1",    "0.00000",                  328,  48, 105,  21, kPlain,    nullptr),
    ORV_ROW(Label15,          "GroupBox1",    "MinY",                     144,  76,   0,   0, kPlain,    nullptr),
    ORV_ROW(SHPminY,          "GroupBox1",    "0.00000",                  176,  72, 105,  21, kPlain,    nullptr),
    ORV_ROW(Label16,          "GroupBox1",    "MaxY",                     296,  76,   0,   0, kPlain,    nullptr),
    ORV_ROW(SHPmaxY,          "GroupBox1",    "0.00000",                  328,  72, 105,  21, kPlain,    nullptr),
    ORV_ROW(GroupBox2,        nullptr,        "Orvane Terrain",             0, 104, 441,  57, kPlain,    nullptr),
    ORV_ROW(Label9,           "GroupBox2",    "Use Layer",                  8,  30,   0,   0, kPlain,    nullptr),
    ORV_ROW(TerrainCombo,     "GroupBox2",    nullptr,                     72,  24, 145,  21, kPlain,    nullptr),
    ORV_ROW(GroupBox3,        "GroupBox2",    "Landscape Grid Coordinates",232,  8, 201,  41, kPlain,    nullptr),
    ORV_ROW(LandscapeMinX,    "GroupBox3",    "0.0",                        8,  12,   0,   0, kPlain,    nullptr),
    ORV_ROW(LandscapeMaxX,    "GroupBox3",    "0.0",                       96,  12,   0,   0, kPlain,    nullptr),
    ORV_ROW(LandscapeMinY,    "GroupBox3",    "1.0",                        8,  26,   0,   0, kPlain,    nullptr),
    ORV_ROW(LandscapeMaxY,    "GroupBox3",    "1.0",                       96,  26,   0,   0, kPlain,    nullptr),
    ORV_ROW(DataGroupBox,     nullptr,        "Import Data",                0, 160, 441,  73, kPlain,    nullptr),
    ORV_ROW(Label4,           "DataGroupBox", "Shape type",                 8,  22,   0,   0, kPlain,    nullptr),
    ORV_ROW(ShapeTypeEdit,    "DataGroupBox", "",                          72,  16, 121,  21, kReadOnly, nullptr),
    ORV_ROW(Label2,           "DataGroupBox", "Select",                     8,  46,   0,   0, kPlain,    nullptr),
    ORV_ROW(SelectColCombo,   "DataGroupBox", "Select All",                72,  40, 145,  21, kPlain,    &TFArcview::SelectColComboChange),
    ORV_ROW(Label3,           "DataGroupBox", "Value",                    248,  44,   0,   0, kPlain,    nullptr),
    ORV_ROW(SelectValueCombo, "DataGroupBox", nullptr,                    288,  40, 145,  21, kPlain,    nullptr),
    ORV_ROW(GroupBox4,        nullptr,        "Action",                     0, 232, 441,  65, kPlain,    nullptr),
    ORV_ROW(ImportButton,     "GroupBox4",    "Import",                     8,  16,  75,  25, kDisabled, &TFArcview::ImportButtonClick),
    ORV_ROW(Label5,           "GroupBox4",    "Importing:",               112,  20,   0,   0, kPlain,    nullptr),
    ORV_ROW(ImportCountEdit,  "GroupBox4",    "",                         168,  16, 121,  21, kReadOnly, nullptr),
    ORV_ROW(CancelBtn,        "GroupBox4",    "Exit",                     359,  32,  75,  25, kCancel,   nullptr),
};
// clang-format on

#undef ORV_ROW

// Left undefined on purpose: a type that is not a pointer to a control member of the form stops
// the build.
template <class T>
struct TMemberControl;
// Takes the control class out of a member pointer's type: for Label1, a TLabel* member, Type is
// TLabel.
template <class C>
struct TMemberControl<C * TFArcview::*> {
    using Type = C;
};

// The overloads share one parameter list, though some ignore the form, so that the constructor can
// make the same call for each kind of control.
void Configure(TFArcview&, TGroupBox& box, const TControlRow& row) { box.SetCaption(row.Text); }

void Configure(TFArcview&, TLabel& label, const TControlRow& row) {
    label.SetCaption(row.Text);
    // The masked bit converts to bool, so 2 counts as true. Label10 is the one label that wraps,
    // and so the one whose row gives a real size, 55 by 26.
    label.SetWordWrap(row.State & kWordWrap);
}

void Configure(TFArcview&, TEdit& edit, const TControlRow& row) {
    edit.SetText(row.Text);
    edit.SetReadOnly(row.State & kReadOnly);
    edit.SetUtf8Text(row.State & kPath);
}

// The bounds fields only display what the probe writes. Their own message is blanked so that
// they never show one; the range is set after the text, which it keeps.
void Configure(TFArcview&, TFloatEdit& edit, const TControlRow& row) {
    edit.SetText(row.Text);
    edit.SetDigits(5);
    // Eight digits before the point and five after it, in step with the five decimals set above.
    edit.SetMin(-99999999.99999L);
    edit.SetMax(99999999.99999L);
    edit.SetErrorMessage("[No Text]");
}

void Configure(TFArcview& form, TComboBox& list, const TControlRow& row) {
    // Added before OnChange is set, so filling the list cannot call the handler. "Select All"
    // thereby gets index 0, which the handler and the import both take to mean that no column is
    // chosen.
    if (row.Text) list.AddItem(row.Text);
    if (row.Handler)
        list.OnChange = [&form, handler = row.Handler](TObject& sender) {
            (form.*handler)(sender);
        };
}

void Configure(TFArcview& form, TButton& button, const TControlRow& row) {
    button.SetCaption(row.Text);
    // Exit needs no handler of its own: the modal result set here is what its row relies on.
    if (row.State & kCancel) {
        button.SetCancel(true);
        button.SetModalResult(mrOk);
    }
    if (row.Handler)
        button.OnClick = [&form, handler = row.Handler](TObject& sender) {
            (form.*handler)(sender);
        };
}

}  // namespace

TFArcview::TFArcview() : TForm("FArcview") {
    SetCaption("ArcView Interface");
    SetDesignBounds(433, 138, 449, 324);
    SetAutoSize(true);

    for (const TControlRow& row : kLayout) {
        TWinControl* parent = this;
        // The cast gives null for a name not created yet or for a control that cannot hold others,
        // and the parent is dereferenced below, so each Parent must name an earlier row of a
        // suitable kind.
        if (row.Parent) parent = dynamic_cast<TWinControl*>(FindControl(row.Parent));
        // The lambda is compiled once for each alternative of TMember, so a new kind of control
        // needs its own alternative there and a Configure overload that accepts it.
        std::visit(
            [&](auto member) {
                using C = typename TMemberControl<decltype(member)>::Type;
                C& control = Create<C>(row.Name, *parent);
                // Set before Configure runs, so the form's member is already valid when a handler
                // is attached.
                this->*member = &control;
                control.SetBounds(row.Left, row.Top, row.Width, row.Height);
                if (row.State & kDisabled) control.SetEnabled(false);
                Configure(*this, control, row);
            },
            row.Member);
    }

    openDialog_ = std::make_unique<TOpenDialog>();
    // A borrowed pointer for the handlers; openDialog_ keeps the ownership, so nothing may delete
    // through this one.
    OpenSHPDialog = openDialog_.get();
    OpenSHPDialog->SetFilter("ArcView SHP File (*.SHP)|*.shp");
    // The dialog runs inside the host's process: leave the host's current directory alone.
    OpenSHPDialog->SetOptions({TOpenDialog::ofHideReadOnly, TOpenDialog::ofPathMustExist,
                               TOpenDialog::ofFileMustExist, TOpenDialog::ofEnableSizing,
                               TOpenDialog::ofNoChangeDir});
}

// Defined here and not in the header, where TOpenDialog is only declared: destroying openDialog_
// needs the complete type.
TFArcview::~TFArcview() = default;
