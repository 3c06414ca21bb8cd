// The dialog's four event handlers.
#include <memory>

#include "arcview/Arcview.h"
#include "arcview/CompanionTable.h"
#include "shapefile/ShapefileLayout.h"
#include "arcview/Unexpected.h"
#include "arcview/ValueText.h"
#include "dbf/DBF.h"
#include "hostapi/HostServices.h"
#include "platform/rtl/StringList.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/Edit.h"
#include "platform/ui/OpenDialog.h"

namespace {

using namespace shp;

}  // namespace

void TFArcview::SHPFileButtonClick(TObject&) {
    if (!OpenSHPDialog->Execute()) return;
    SHPSourceEdit->SetText(OpenSHPDialog->FileName());
    // Reads the file name back from SHPSourceEdit, so the text has to be set first.
    ParseSHPFile();
    // Also after a rejected file: the button stays usable for the rest of the dialog's life.
    ImportButton->SetEnabled(true);
}

void TFArcview::SelectColComboChange(TObject&) {
    SelectValueCombo->ClearItems();
    // Item 0 is the probe's "Select All" and -1 means no choice; both leave the value list empty.
    // The first column is item 1.
    if (SelectColCombo->ItemIndex() <= 0) return;
    RunAsserting("SelectColComboChange", kColumnChangeLine, [this] {
        TStringList values;
        TBusyCursor busy;
        // Opened for the present rows only, so a value found just in deleted rows is not listed.
        const std::unique_ptr<TDBF> table =
            OpenCompanionTable(CompanionFile(BasePath(SHPSourceEdit->Text()), "dbf"));
        if (!table) return;
        const std::string column = SelectColCombo->Text();
        ListColumnValues(*table, column, values);
        SelectValueCombo->SetItems(values.TakeStrings());
        table->SetActive(false);
    });
}

void TFArcview::ImportButtonClick(TObject&) {
    ImportIntoChosenLayer(BasePath(SHPSourceEdit->Text()));
}

void TFArcview::ImportIntoChosenLayer(const std::string& basePath) {
    ImportCountEdit->SetText("");
    // Fills the record that LayerInfo returns, so it has to come before the read below. The two
    // values stay fixed for the whole import, even if the terrain list is changed meanwhile and
    // later points go to another layer.
    HostGetLayerInfo(TerrainCombo->ItemIndex());
    const TLayerInfo& layer = LayerInfo();
    ImportSHP(basePath, {LoadParam(layer.PointParam1Bytes), LoadParam(layer.PointParam2Bytes)});
}
