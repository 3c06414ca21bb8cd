// The whole run from the export on, as a host makes it: RunPlugin with the dialog on the
// headless toolkit, where the user presses "...", chooses the input's files (FuzzInput.h), picks
// a column and one of its values by the options byte, presses Import and leaves. Whatever the
// files hold, the run returns 1 (every failure is a message box), the import leaves the
// Import button as it found it, and not one byte of the three files changes. The import runs
// with workers that start on files of any size (FuzzInput.h), as shpimport can run it.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "FuzzInput.h"
#include "FuzzTraps.h"
#include "arcview/Arcview.h"
#include "host/RecordingHost.h"
#include "platform/ui/Button.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/HeadlessBackend.h"
#include "plugin/Run.h"

namespace {

using testsupport::ReadFile;

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "fuzz_dialog: %s\n", what);
    std::abort();
}

THostDescription CountingHost() {
    THostDescription d;
    d.Layers = {{"Terrain", 0.5, 2}, {"Roads", 7, 8}};
    d.CountOnly = true;
    return d;
}

// Picks entry `choice` of a list, counted around its items; nothing for an empty list.
void Pick(TComboBox& list, unsigned choice) {
    const std::size_t items = list.Items().size();
    if (items > 0) list.SelectByUser(int(choice % items));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static THeadlessBackend& ui = THeadlessBackend::Install();
    static TRecordingHost host(CountingHost());
    static testsupport::TTempFolder folder{"fuzz"};
    static const std::string base = folder.Path("shapes.");

    const fuzz::TImportFiles files = fuzz::SplitImport(data, size);
    fuzz::WriteImport(files, base);
    const std::string before[] = {ReadFile(base + "shp"), ReadFile(base + "shx"),
                                  ReadFile(base + "dbf")};

    const fuzz::TTrappingHost trapping;
    ui.Reset();
    ui.SetModalDriver([&](TForm&) {
        FArcview->SetWorkerTuning(fuzz::WorkersOnSmallFiles());
        ui.QueueOpenDialogResult(base + "shp");
        FArcview->SHPFileButton->Click();
        Pick(*FArcview->SelectColCombo, files.Options & 0x0F);
        Pick(*FArcview->SelectValueCombo, (files.Options >> 4) & 0x07);
        FArcview->TerrainCombo->SelectByUser(files.Options & 0x80 ? 1 : 0);
        // Disabled where the probe ended in its assertion failure, as after the open dialog.
        const bool usable = FArcview->ImportButton->Enabled();
        FArcview->ImportButton->Click();
        if (FArcview->ImportButton->Enabled() != usable) Fail("the import changed its button");
        FArcview->CancelBtn->Click();
        if (shp::ImportWorkersAlive() != 0) Fail("a worker outlived its import");
    });
    std::int32_t result = 0;
    fuzz::AsExport([&] { InitPlugin(&host.Services()); });
    fuzz::AsExport([&] { result = RunPlugin(); });
    if (result != 1) Fail("the run did not show and close its dialog");
    if (ReadFile(base + "shp") != before[0] || ReadFile(base + "shx") != before[1] ||
        ReadFile(base + "dbf") != before[2])
        Fail("a file was written");
    return 0;
}
