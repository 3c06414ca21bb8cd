// Filled in by the dialog's handlers.
#include "arcview/Arcview.h"

void TFArcview::ParseSHPFile() {}
