// The header probe: checks that the chosen file is a shapefile of a kind the import reads,
// shows its shape type and bounds, and lists the columns of its attribute table.
#include <cmath>
#include <memory>
#include <optional>

#include "arcview/Arcview.h"
#include "arcview/CompanionTable.h"
#include "shapefile/ShapeKinds.h"
#include "arcview/MainFileHeader.h"
#include "shapefile/ShapefileLayout.h"
#include "arcview/Unexpected.h"
#include "dbf/DBF.h"
#include "floatedit/FloatEdit.h"
#include "platform/rtl/FileStream.h"
#include "platform/ui/Application.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/Edit.h"

namespace {

using namespace shp;

// A bound that is no number (NaN) or infinite says that the header is broken, not that the box
// is large: the field stays empty rather than showing the end of its range. Nothing reads the
// bounds back, so the import is the same either way.
void ShowBound(TFloatEdit& field, double bound) {
    if (std::isfinite(bound))
        field.SetValue(bound);
    else
        field.SetText("");
}

}  // namespace

void TFArcview::ParseSHPFile() {
    RunAsserting("ParseSHPFile", kProbeLine, [this] {
        {
            TFileStream file(SHPSourceEdit->Text(), TFileMode::OpenRead);
            const std::optional<TFileHeader> header = ReadMainFileHeader(file);
            if (!header) return;
            if (header->Version != kVersion)
                Application().MessageBox("ArcView SHP file not version 1000");
            const TShapeKind* kind = FindShapeKind(header->ShapeType);
            if (!kind) {
                Application().MessageBox(
                    "E0116 ArcView SHP file does not contain points or polygons");
                return;
            }
            ShapeTypeEdit->SetText(kind->Name);
            ShowBound(*SHPminX, header->MinX);
            ShowBound(*SHPminY, header->MinY);
            ShowBound(*SHPmaxX, header->MaxX);
            ShowBound(*SHPmaxY, header->MaxY);
        }  // the main file is closed before the table is opened

        SelectColCombo->ClearItems();
        if (auto table =
                OpenCompanionTable(CompanionFile(BasePath(SHPSourceEdit->Text()), "dbf"))) {
            SelectColCombo->AddItem("Select All");
            const TFieldDefs& defs = table->FieldDefs();
            for (int i = 0; i < defs.Count(); ++i) SelectColCombo->AddItem(defs[i].Name());
            table->SetActive(false);
        }
        SelectColCombo->SetItemIndex(0);
    });
}
