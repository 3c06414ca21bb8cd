// The header probe: checks that the chosen file is a shapefile of a kind the import reads,
// shows its shape type and bounds, and lists the columns of its attribute table.
#include <memory>
#include <optional>

#include "arcview/Arcview.h"
#include "dbf/DBF.h"
#include "floatedit/FloatEdit.h"
#include "platform/rtl/ByteReader.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FileStream.h"
#include "platform/ui/Application.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/Edit.h"

namespace {

constexpr std::size_t kHeaderSize = 100;
constexpr std::int32_t kFileCode = 9994;
constexpr std::int32_t kVersion = 1000;
constexpr std::size_t kFileCodeAt = 0, kVersionAt = 28, kShapeTypeAt = 32;
constexpr std::size_t kMinXAt = 36, kMinYAt = 44, kMaxXAt = 52, kMaxYAt = 60;
constexpr int kProbeLine = 413;

const char* ShapeTypeName(std::int32_t shapeType) {
    switch (shapeType) {
    case 1: return "Point";
    case 3: return "Arc";
    case 5: return "Polygon";
    default: return nullptr;
    }
}

}  // namespace

void TFArcview::ParseSHPFile() {
    try {
        unsigned char header[kHeaderSize];
        {
            TFileStream file(SHPSourceEdit->Text(), TFileMode::OpenRead);
            file.ReadBuffer(header, kHeaderSize);
            if (rtl::LoadI32BE(header + kFileCodeAt) != kFileCode) {
                Application().MessageBox("E0115 File is not an ArcView SHP file - Invalid magic number");
                return;
            }
            if (rtl::LoadI32LE(header + kVersionAt) != kVersion)
                Application().MessageBox("ArcView SHP file not version 1000");
            const char* typeName = ShapeTypeName(rtl::LoadI32LE(header + kShapeTypeAt));
            if (!typeName) {
                Application().MessageBox("E0116 ArcView SHP file does not contain points or polygons");
                return;
            }
            ShapeTypeEdit->SetText(typeName);
            SHPminX->SetValue(rtl::LoadF64LE(header + kMinXAt));
            SHPminY->SetValue(rtl::LoadF64LE(header + kMinYAt));
            SHPmaxX->SetValue(rtl::LoadF64LE(header + kMaxXAt));
            SHPmaxY->SetValue(rtl::LoadF64LE(header + kMaxYAt));
        }  // the main file is closed before the table is opened

        SelectColCombo->ClearItems();
        auto table = std::make_unique<TDBF>();
        try {
            const std::string path = SHPSourceEdit->Text();
            table->SetTableName(
                rtl::ResolveFileNameCase(path.substr(0, path.size() >= 3 ? path.size() - 3 : 0) + "dbf"));
            table->SetActive(true);
            SelectColCombo->AddItem("Select All");
            const TFieldDefs& defs = table->FieldDefs();
            for (int i = 0; i < defs.Count(); ++i) SelectColCombo->AddItem(defs[i].Name());
        } catch (...) {
            Application().MessageBox("E0117 Error opening ArcView dbf file");
        }
        SelectColCombo->SetItemIndex(0);
        table->SetActive(false);
    } catch (...) {
        throw EAssertionFailed("ParseSHPFile", "arcview", kProbeLine);
    }
}
