// Filled in by the dialog's handlers.
#include "arcview/Arcview.h"

void TFArcview::SHPFileButtonClick(TObject&) {}
void TFArcview::SelectColComboChange(TObject&) {}
void TFArcview::AsFileButtonClick(TObject&) {}
void TFArcview::ImportButtonClick(TObject&) {}
