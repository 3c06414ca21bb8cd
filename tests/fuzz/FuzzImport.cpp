// The record import on the headless toolkit against a counting host: the input becomes a
// .shp, a .shx and a .dbf (FuzzInput.h), imported once with "Select All" and once selecting
// by one of the table's columns, as the Import button does. The import may fail only as the
// EAssertionFailed it raises on purpose; anything else escaping it, a crash or a sanitizer report
// is a fault. Each import runs twice, by the importing thread alone and with worker threads
// that take runs of a few records, and both must send the host the same calls and show the
// person the same. The host keeps no calls, but its observer reads every part's vertices, so a part
// handed over with a buffer that does not hold its count shows up as a sanitizer report.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "FuzzInput.h"
#include "shapefile/ImportWorkers.h"
#include "FuzzTraps.h"
#include "arcview/Arcview.h"
#include "dbf/DBF.h"
#include "host/RecordingHost.h"
#include "hostapi/HostServices.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/Button.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/Edit.h"
#include "platform/ui/HeadlessBackend.h"

namespace {

THostDescription CountingHost() {
    THostDescription d;
    d.Layers = {{"Terrain", 0.5, 2}, {"Roads", 7, 8}};
    d.CountOnly = true;
    return d;
}

// The table's column names, as the probe would list them; none when it does not open.
std::vector<std::string> Columns(const std::string& path) {
    std::vector<std::string> names;
    try {
        TDBF table;
        table.SetTableName(path);
        table.SetReadOnly(true);
        table.SetActive(true);
        for (int i = 0; i < table.FieldDefs().Count(); ++i)
            names.push_back(table.FieldDefs()[i].Name());
        table.SetActive(false);
    } catch (const Exception&) {}
    return names;
}

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "fuzz_import: %s\n", what);
    std::abort();
}

// A digest of every call the host got, in order, so that two imports can be compared without
// keeping their vertices.
std::uint64_t gCalls = 0;

void Digest(const void* bytes, std::size_t size) {
    for (std::size_t i = 0; i < size; ++i)
        gCalls = (gCalls ^ static_cast<const std::uint8_t*>(bytes)[i]) * 0x100000001B3ull;
}

// What every host call must satisfy: a known layer, and parts with vertices.
void CheckCall(const THostCall& call) {
    if (call.Entry != "AddPoint" && call.Entry != "AddLine" && call.Entry != "AddPolygon") return;
    if (call.Layer < 0 || call.Layer > 1) Fail("a shape for a layer the list does not hold");
    if (call.Entry != "AddPoint" && call.Vertices.empty()) Fail("a part without vertices");
    Digest(&call.EntryNumber, sizeof call.EntryNumber);
    Digest(&call.Layer, sizeof call.Layer);
    const float point[] = {call.X, call.Y, call.P1, call.P2};
    Digest(point, sizeof point);
    Digest(call.Vertices.data(), call.Vertices.size() * sizeof(TVertex2));
    const std::size_t count = call.Vertices.size();
    Digest(&count, sizeof count);
}

// What one import showed and sent.
struct TOutcome {
    std::string Count;
    std::vector<std::string> Boxes;
    bool Asserted = false;
    std::uint64_t Calls = 0;
    bool operator==(const TOutcome&) const = default;
};

TOutcome Import(THeadlessBackend& ui, TFArcview& form, const std::string& base) {
    ui.ClearMessageBoxes();
    gCalls = 0xCBF29CE484222325ull;
    TOutcome outcome;
    try {
        form.ImportIntoChosenLayer(base);
        // A normal return has either read the file through or said why it could not.
        if (form.ImportCountEdit->Text() != "Completed" && ui.MessageBoxes().empty())
            Fail("an import that returned neither completed nor told the user");
    } catch (const EAssertionFailed&) {
        // The import's own report of a file it could not read through.
        outcome.Asserted = true;
    }
    if (!form.ImportButton->Enabled() || !form.SelectColCombo->Enabled())
        Fail("the import left its controls disabled");
    if (shp::ImportWorkersAlive() != 0) Fail("a worker outlived its import");
    outcome.Count = form.ImportCountEdit->Text();
    outcome.Boxes = ui.MessageBoxes();
    outcome.Calls = gCalls;
    return outcome;
}

// The import by the importing thread alone, then with two workers whose runs hold a few small
// records, and larger records left to the importing thread.
void ImportBothWays(THeadlessBackend& ui, TFArcview& form, const std::string& base) {
    shp::TWorkerTuning alone;
    alone.Workers = 0;
    form.SetWorkerTuning(alone);
    const TOutcome single = Import(ui, form, base);
    form.SetWorkerTuning(fuzz::WorkersOnSmallFiles());
    if (Import(ui, form, base) != single)
        Fail("the workers' import differs from the importing thread's alone");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static THeadlessBackend& ui = THeadlessBackend::Install();
    static TRecordingHost host(CountingHost());
    if (!host.OnCall) host.OnCall = CheckCall;
    static testsupport::TTempFolder folder{"fuzz"};
    static const std::string base = folder.Path("shapes.");

    const fuzz::TImportFiles files = fuzz::SplitImport(data, size);
    fuzz::WriteImport(files, base);

    const fuzz::TTrappingHost trapping;
    fuzz::InPlugin([&] {
        ui.Reset();
        InitHostServices(host.Services());
        TFArcview form;
        form.TerrainCombo->SetItems({"Terrain", "Roads"});
        form.TerrainCombo->SetItemIndex(files.Options & 0x80 ? 1 : 0);
        form.SelectColCombo->SetItems({"Select All"});
        form.SelectColCombo->SetItemIndex(0);
        form.ImportButton->SetEnabled(true);
        ImportBothWays(ui, form, base);

        // A column of the table (or, for a table without columns, one it does not have) and
        // the empty value, which the records without a value match.
        std::vector<std::string> columns = Columns(base + "dbf");
        std::string column = columns.empty() ? std::string("NAME")
                                             : columns[(files.Options & 0x7F) % columns.size()];
        form.SelectColCombo->SetItems({"Select All", column});
        form.SelectColCombo->SetItemIndex(1);
        form.SelectValueCombo->SetItems({""});
        form.SelectValueCombo->SetItemIndex(0);
        ImportBothWays(ui, form, base);
    });
    return 0;
}
