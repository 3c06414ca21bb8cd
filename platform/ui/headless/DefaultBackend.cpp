// Built where there are no windows: the headless backend is the default one.
#include "platform/ui/HeadlessBackend.h"

namespace ui::detail {
TBackend& DefaultBackend() { return THeadlessBackend::Install(); }
}  // namespace ui::detail
