// The dialog as it is created: every component where the layout puts it, in tab order, with
// its text and initial state.
#include <gmock/gmock.h>

#include <sstream>

#include "arcview/Arcview.h"
#include "floatedit/FloatEdit.h"
#include "platform/ui/Button.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/Edit.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/HeadlessBackend.h"
#include "platform/ui/Label.h"
#include "platform/ui/OpenDialog.h"

namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// "Name Kind Parent left,top,width,height text": width and height 0 for self-sizing labels.
std::string Row(const TControl& c) {
    // Turns one control into a line that the layout test compares as text, so a changed position,
    // size, parent or caption fails with both lines readable. The parent is dereferenced without a
    // check, so a control with no parent must not be passed in. The outermost group boxes have the
    // form itself as parent and print its name, FArcview.
    std::ostringstream out;
    const auto* label = dynamic_cast<const TLabel*>(&c);
    // The order of the casts decides the result. A TFloatEdit is also a TEdit, so it has to be
    // tried first or SHPminX would be reported as a plain Edit. A control of none of these types
    // gives "?", which matches no expected row.
    const char* kind = label                                 ? "Label"
                       : dynamic_cast<const TGroupBox*>(&c)  ? "GroupBox"
                       : dynamic_cast<const TFloatEdit*>(&c) ? "FloatEdit"
                       : dynamic_cast<const TEdit*>(&c)      ? "Edit"
                       : dynamic_cast<const TComboBox*>(&c)  ? "ComboBox"
                       : dynamic_cast<const TButton*>(&c)    ? "Button"
                                                             : "?";
    out << c.Name() << ' ' << kind << ' ' << c.Parent()->Name() << ' ' << c.Left() << ','
        << c.Top();
    // A label prints its size only when its width is not zero. Label10, which wraps its text,
    // gives "80,48,55,26", while Label1 stops at "8,24". Other kinds print the size even if it is
    // zero.
    if (!label || c.Width()) out << ',' << c.Width() << ',' << c.Height();
    if (auto* l = dynamic_cast<const TLabel*>(&c)) out << " \"" << l->Caption() << '"';
    if (auto* g = dynamic_cast<const TGroupBox*>(&c)) out << " \"" << g->Caption() << '"';
    // This also catches the float edits, which is how "0.00000" gets into their rows. An empty
    // edit still prints a pair of quotes.
    if (auto* e = dynamic_cast<const TEdit*>(&c)) out << " \"" << e->Text() << '"';
    if (auto* b = dynamic_cast<const TButton*>(&c)) out << " \"" << b->Caption() << '"';
    // A combo box adds one quoted string for each item, so an empty list adds nothing: the
    // TerrainCombo row ends at its height, and SelectColCombo ends with "Select All".
    if (auto* l = dynamic_cast<const TComboBox*>(&c))
        for (const std::string& item : l->Items()) out << " \"" << item << '"';
    return out.str();
}

class Layout : public ::testing::Test {
protected:
    // The backend is installed and reset before the form is built, because the form's constructor
    // already creates its controls. The check for message boxes further down then covers what
    // happened during that construction.
    void SetUp() override {
        THeadlessBackend::Install().Reset();
        form_ = std::make_unique<TFArcview>();
    }
    // Each test gets its own form, since the framework builds a new fixture object for each one.
    // The control pointers the tests collect are used only while this form is alive.
    std::unique_ptr<TFArcview> form_;
};

// The comparison covers order and number as well as content, so a control added, dropped or moved
// in the sequence fails. Positions are relative to the parent: GroupBox3 at 232,8 lies inside
// GroupBox2. The four boxes directly on the form overlap by one pixel, for example GroupBox1 ends
// at 0 + 105 = 105 and GroupBox2 starts at 104.
TEST_F(Layout, ControlsStandInTabOrderWithTheirParentsPositionsAndTexts) {
    std::vector<std::string> rows;
    for (const TControl* c : form_->AllControls()) rows.push_back(Row(*c));
    EXPECT_THAT(rows,
                ElementsAreArray({
                    "GroupBox1 GroupBox FArcview 0,0,441,105 \"ArcView Interface File\"",
                    "Label1 Label GroupBox1 8,24 \"ArcView SHP\"",
                    "SHPSourceEdit Edit GroupBox1 80,20,329,21 \"\"",
                    "SHPFileButton Button GroupBox1 408,20,25,21 \"...\"",
                    "Label10 Label GroupBox1 80,48,55,26 \"Bounds coordinates\"",
                    "Label18 Label GroupBox1 144,52 \"MinX\"",
                    "SHPminX FloatEdit GroupBox1 176,48,105,21 \"0.00000\"",
                    "Label17 Label GroupBox1 296,52 \"MaxX\"",
                    "SHPmaxX FloatEdit GroupBox1 328,48,105,21 \"0.00000\"",
                    "Label15 Label GroupBox1 144,76 \"MinY\"",
                    "SHPminY FloatEdit GroupBox1 176,72,105,21 \"0.00000\"",
                    "Label16 Label GroupBox1 296,76 \"MaxY\"",
                    "SHPmaxY FloatEdit GroupBox1 328,72,105,21 \"0.00000\"",
                    "GroupBox2 GroupBox FArcview 0,104,441,57 \"Orvane Terrain\"",
                    "Label9 Label GroupBox2 8,30 \"Use Layer\"",
                    "TerrainCombo ComboBox GroupBox2 72,24,145,21",
                    "GroupBox3 GroupBox GroupBox2 232,8,201,41 \"Landscape Grid Coordinates\"",
                    "LandscapeMinX Label GroupBox3 8,12 \"0.0\"",
                    "LandscapeMaxX Label GroupBox3 96,12 \"0.0\"",
                    "LandscapeMinY Label GroupBox3 8,26 \"1.0\"",
                    "LandscapeMaxY Label GroupBox3 96,26 \"1.0\"",
                    "DataGroupBox GroupBox FArcview 0,160,441,73 \"Import Data\"",
                    "Label4 Label DataGroupBox 8,22 \"Shape type\"",
                    "ShapeTypeEdit Edit DataGroupBox 72,16,121,21 \"\"",
                    "Label2 Label DataGroupBox 8,46 \"Select\"",
                    "SelectColCombo ComboBox DataGroupBox 72,40,145,21 \"Select All\"",
                    "Label3 Label DataGroupBox 248,44 \"Value\"",
                    "SelectValueCombo ComboBox DataGroupBox 288,40,145,21",
                    "GroupBox4 GroupBox FArcview 0,232,441,65 \"Action\"",
                    "ImportButton Button GroupBox4 8,16,75,25 \"Import\"",
                    "Label5 Label GroupBox4 112,20 \"Importing:\"",
                    "ImportCountEdit Edit GroupBox4 168,16,121,21 \"\"",
                    "CancelBtn Button GroupBox4 359,32,75,25 \"Exit\"",
                }));
    // Each published reference is the control of its name.
    const TFArcview& f = *form_;
    // The order here must be that of the rows above, because the two sequences are matched element
    // by element.
    const TControl* members[] = {
        f.GroupBox1,      f.Label1,          f.SHPSourceEdit,    f.SHPFileButton, f.Label10,
        f.Label18,        f.SHPminX,         f.Label17,          f.SHPmaxX,       f.Label15,
        f.SHPminY,        f.Label16,         f.SHPmaxY,          f.GroupBox2,     f.Label9,
        f.TerrainCombo,   f.GroupBox3,       f.LandscapeMinX,    f.LandscapeMaxX, f.LandscapeMinY,
        f.LandscapeMaxY,  f.DataGroupBox,    f.Label4,           f.ShapeTypeEdit, f.Label2,
        f.SelectColCombo, f.Label3,          f.SelectValueCombo, f.GroupBox4,     f.ImportButton,
        f.Label5,         f.ImportCountEdit, f.CancelBtn};
    // This compares addresses, not names. Two members pointing at each other's controls would
    // still produce the right rows above, and only this check would notice.
    EXPECT_THAT(form_->AllControls(), ElementsAreArray(members));
}

TEST_F(Layout, InitialStatesAndRoles) {
    const TFArcview& f = *form_;
    EXPECT_EQ(f.Caption(), "ArcView Interface");
    EXPECT_TRUE(f.AutoSize());
    // Import starts disabled although its click handler is already connected, as checked below.
    EXPECT_FALSE(f.ImportButton->Enabled());
    EXPECT_TRUE(f.SHPSourceEdit->ReadOnly() && f.ShapeTypeEdit->ReadOnly() &&
                f.ImportCountEdit->ReadOnly());
    EXPECT_TRUE(f.Label10->WordWrap());
    // The list already holds "Select All", but no item is chosen yet.
    EXPECT_EQ(f.SelectColCombo->ItemIndex(), -1);
    EXPECT_TRUE(f.CancelBtn->Cancel());
    // The button carries its outcome in ModalResult and has no click handler of its own. The
    // result is mrOk even though the button is marked as the cancel button.
    EXPECT_EQ(f.CancelBtn->ModalResult(), mrOk);
    EXPECT_FALSE(f.CancelBtn->OnClick);
    EXPECT_TRUE(f.SHPFileButton->OnClick && f.ImportButton->OnClick && f.SelectColCombo->OnChange);
    for (const TFloatEdit* bound : {f.SHPminX, f.SHPmaxX, f.SHPminY, f.SHPmaxY}) {
        EXPECT_EQ(bound->Text(), "0.00000");
        EXPECT_EQ(bound->Digits(), 5);
        // The L suffix matters where long double is wider than double. 99999999.99999 has no exact
        // binary form, so a limit that had passed through a double would differ in its low bits
        // and fail this exact comparison.
        EXPECT_EQ(bound->Min(), -99999999.99999L);
        EXPECT_EQ(bound->Max(), 99999999.99999L);
        EXPECT_EQ(bound->ErrorMessage(), "[No Text]");
    }
    EXPECT_TRUE(THeadlessBackend::Install().MessageBoxes().empty());

    // The dialog is not among the form's controls listed in the other test, so it is checked here.
    // ASSERT ends the test on null, before the lines below dereference the pointer.
    ASSERT_NE(f.OpenSHPDialog, nullptr);
    EXPECT_EQ(f.OpenSHPDialog->Filter(), "ArcView SHP File (*.SHP)|*.shp");
    EXPECT_THAT(f.OpenSHPDialog->Options(),
                ElementsAre(TOpenDialog::ofHideReadOnly, TOpenDialog::ofPathMustExist,
                            TOpenDialog::ofFileMustExist, TOpenDialog::ofEnableSizing,
                            TOpenDialog::ofNoChangeDir));
}

}  // namespace
