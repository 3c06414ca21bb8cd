#include "arcview/CompanionTable.h"

#include "arcview/ShapefileLayout.h"
#include "dbf/DBF.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/Application.h"

namespace shp {

std::unique_ptr<TDBF> OpenCompanionTable(const std::string& fileName, TTableRows rows) {
    struct TMode {
        bool ReadOnly, ShareWrite;
    };
    static constexpr TMode kModes[] = {{false, false}, {true, false}, {true, true}};
    try {
        auto table = std::make_unique<TDBF>();
        table->SetTableName(fileName);
        table->SetIncludeDeleted(rows == TTableRows::All);
        for (const TMode& mode : kModes) {
            table->SetReadOnly(mode.ReadOnly);
            table->SetShareWrite(mode.ShareWrite);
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
