#include "arcview/CompanionTable.h"

#include "dbf/DBF.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/Application.h"

namespace shp {

std::unique_ptr<TDBF> OpenCompanionTable(const std::string& fileName, TTableRows rows) {
    try {
        auto table = std::make_unique<TDBF>();
        table->SetTableName(fileName);
        table->SetIncludeDeleted(rows == TTableRows::All);
        table->SetReadOnly(true);
        for (const bool shareWrite : {false, true}) {
            table->SetShareWrite(shareWrite);
            try {
                table->SetActive(true);
                return table;
            } catch (const EFOpenError&) {
                // This way in is shut; the next one asks less of the file.
            }
        }
    } catch (...) {
        // A missing file, or one that opens but is no table this reads.
    }
    Application().MessageBox(kTableOpenFailed);
    return nullptr;
}

}  // namespace shp
