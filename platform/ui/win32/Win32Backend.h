#pragma once
// The backend with real windows: every control of a shown form has an HWND peer.
#include "platform/ui/detail/Backend.h"

namespace ui::detail {
TBackend& Win32Backend();
}
