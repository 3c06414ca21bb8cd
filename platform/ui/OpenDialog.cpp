/*
 * Asks the current backend for a file and keeps the chosen path.
 */
#include "platform/ui/OpenDialog.h"

#include "platform/ui/detail/Backend.h"

bool TOpenDialog::Execute() {
    auto chosen = ui::detail::CurrentBackend().OpenFile(*this);
    // Cancelling leaves the previous file name in place.
    if (!chosen) return false;
    fileName_ = std::move(*chosen);
    return true;
}
