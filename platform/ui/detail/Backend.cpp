/*
 * Holds the one current backend, falling back to the default on first use if none was set.
 */
#include "platform/ui/detail/Backend.h"

namespace ui::detail {
namespace {
TBackend* current = nullptr;
}

TBackend& CurrentBackend() {
    if (!current) current = &DefaultBackend();
    return *current;
}

// Only the address is kept, so the backend must outlive its use.
void SetCurrentBackend(TBackend& backend) { current = &backend; }

}  // namespace ui::detail
