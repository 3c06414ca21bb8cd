#pragma once
// The attribute table as the probe, the value listing and the import open it.
#include <memory>
#include <string>

class TDBF;

namespace shp {

// The table `fileName`, open. The plug-in only reads it, but a read-write open comes first,
// so that a header whose record length is 0 gets it written at close. A table that may not be
// written (read-only media or attribute, no permission) or that another program holds open is
// opened for reading only: keeping others from writing it where they are not writing it yet,
// else alongside its writer. When no way opens it, the message box E0117 is shown and the
// result is null.
//
// The rows a walk visits: the present ones, or every row of the file in file order, deleted or
// not, as the import pairs shapes with rows by number.
enum class TTableRows { Present, All };
std::unique_ptr<TDBF> OpenCompanionTable(const std::string& fileName,
                                         TTableRows rows = TTableRows::Present);

}  // namespace shp
