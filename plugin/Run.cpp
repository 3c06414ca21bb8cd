#include "plugin/Run.h"

#include <memory>

#include "arcview/Arcview.h"
#include "hostapi/HostServices.h"
#include "platform/rtl/NumberText.h"
#include "platform/ui/Application.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/Label.h"
#include "plugin/WinReg.h"

namespace {

constexpr int kLandscapeDigits = 8;

// Points FArcview at the run's dialog while the dialog exists and clears it when the run
// leaves, by return or by exception, before the dialog is released: FArcview never names a
// released dialog. The handlers and the import do not go through FArcview; they work on their
// own form.
class TCurrentDialog {
public:
    explicit TCurrentDialog(TFArcview& dialog) { FArcview = &dialog; }
    ~TCurrentDialog() { FArcview = nullptr; }
    TCurrentDialog(const TCurrentDialog&) = delete;
    TCurrentDialog& operator=(const TCurrentDialog&) = delete;
};

}  // namespace

std::int32_t RunImportDialog() {
    HostGetLandscapeInfo();
    // Copied at once: the host may write the record again while the layers are listed.
    const TLandscapeInfo& info = LandscapeInfo();
    const std::int32_t layerCount = info.LayerCount;
    const double minX = info.MinX, minY = info.MinY, maxX = info.MaxX, maxY = info.MaxY;
    if (layerCount <= 0) {
        Application().MessageBox("E0112 No terrain layers available for data to be imported into");
        return 0;
    }

    // Declared in this order so that the key is closed before the dialog is released.
    auto dialog = std::make_unique<TFArcview>();
    TCurrentDialog current(*dialog);
    TWinRegistry registry(kRegistryKeyPath);

    dialog->LandscapeMinX->SetCaption(rtl::FormatGeneral(minX, kLandscapeDigits));
    dialog->LandscapeMinY->SetCaption(rtl::FormatGeneral(minY, kLandscapeDigits));
    dialog->LandscapeMaxX->SetCaption(rtl::FormatGeneral(maxX, kLandscapeDigits));
    dialog->LandscapeMaxY->SetCaption(rtl::FormatGeneral(maxY, kLandscapeDigits));

    dialog->TerrainCombo->ClearItems();
    for (std::int32_t i = 0; i < layerCount; ++i) {
        HostGetLayerInfo(i);
        dialog->TerrainCombo->AddItem(LayerName(LayerInfo()));
    }
    dialog->TerrainCombo->SetItemIndex(0);

    dialog->ShowModal();
    HostEndRun();
    return 1;
}
