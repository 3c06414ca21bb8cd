// The header probe: the input is the .shp, beside a fixed good .dbf. ParseSHPFile may fail
// only as the EAssertionFailed it raises for a file it cannot read.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzInput.h"
#include "FuzzTraps.h"
#include "arcview/Arcview.h"
#include "host/RecordingHost.h"
#include "hostapi/HostServices.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/Edit.h"
#include "platform/ui/HeadlessBackend.h"
#include "tools/SampleData.h"

namespace {

std::string WriteGoodTable(const fuzz::TFuzzFolder& folder) {
    for (const sample::TSampleLayer& layer : sample::SampleLayers()) {
        if (layer.Name != "roads") continue;
        sample::WriteFile(folder.Path("probe.dbf"), sample::DbfBytes(layer.Table));
    }
    return folder.Path("probe.shp");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static THeadlessBackend& ui = THeadlessBackend::Install();
    static TRecordingHost host{THostDescription{}};
    static fuzz::TFuzzFolder folder;
    static const std::string path = WriteGoodTable(folder);

    fuzz::WriteBytes(path, data, size);
    const fuzz::TTrappingHost trapping;
    fuzz::InPlugin([&] {
        ui.Reset();
        InitHostServices(host.Services());
        TFArcview form;
        form.SHPSourceEdit->SetText(path);
        try {
            form.ParseSHPFile();
        } catch (const EAssertionFailed&) {
            // The probe's own report of a file it could not read.
        }
    });
    return 0;
}
