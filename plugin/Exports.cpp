// The host is built separately and cannot catch a C++ exception, so none may leave these
// functions: a failure of the run is shown like any escaped error and the run returns 0. Each
// runs in the plug-in's own floating-point environment and leaves the host's as it found it.
#include <cstring>
#include <exception>

#include "hostapi/FloatEnvironment.h"
#include "hostapi/HostServices.h"
#include "platform/rtl/ScopeExit.h"
#include "platform/ui/Application.h"
#include "plugin/Run.h"

namespace {

constexpr const char* kRunUnderWayText =
    "The shapefile import is already open; close it before starting it again";

template <class F>
void ShowFailure(F&& report) {
    // Showing the failure can fail too (no window system left, say); then there is nothing
    // more that can be told to the user.
    try {
        report();
    } catch (...) {}
}

}  // namespace

// These two only copy bytes; the guard is there so that no later change can let one escape.
extern "C" void ORV_STDCALL DescribePlugin(char* name, std::int32_t* kind) {
    const TPluginFloatEnvironment environment;
    try {
        std::memcpy(name, kPluginName, std::strlen(kPluginName) + 1);
        *kind = kPluginKind;
    } catch (...) {}
}

extern "C" void ORV_STDCALL InitPlugin(const THostServices* services) {
    const TPluginFloatEnvironment environment;
    try {
        InitHostServices(*services);
    } catch (...) {}
}

// One run at a time: the records, the table and the dialog's state exist once, so a second
// run (from an entry of the first, or from another thread) would change them under the first.
// It calls no entry and returns 0, saying why like every run that returns 0.
extern "C" std::int32_t ORV_STDCALL RunPlugin() {
    const TPluginFloatEnvironment environment;
    try {
        if (!BeginHostRun()) {
            ShowFailure([] { Application().MessageBox(kRunUnderWayText); });
            return 0;
        }
        const rtl::TScopeExit ended([] { EndHostRun(); });
        return RunImportDialog();
    } catch (const std::exception& e) {
        ShowFailure([&] { Application().HandleException(e); });
    } catch (...) {
        ShowFailure([] { Application().HandleUnknownException(); });
    }
    return 0;
}
