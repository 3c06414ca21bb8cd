#include "platform/ui/detail/Backend.h"

#include "platform/ui/HeadlessBackend.h"
#ifdef _WIN32
#include "platform/ui/win32/Win32Backend.h"
#endif

namespace ui::detail {
namespace {
TBackend* current = nullptr;
}

// Real windows wherever there are windows; tests under Wine may switch to headless.
TBackend& CurrentBackend() {
    if (!current) {
#ifdef _WIN32
        current = &Win32Backend();
#else
        current = &THeadlessBackend::Install();
#endif
    }
    return *current;
}

void SetCurrentBackend(TBackend& backend) { current = &backend; }

}  // namespace ui::detail
