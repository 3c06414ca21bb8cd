#pragma once
// The attribute table as the probe, the value listing and the import open it.
#include <memory>
#include <string>

class TDBF;

namespace shp {

inline constexpr const char* kTableOpenFailed = "E0117 Error opening ArcView dbf file";

// The table `fileName`, open for reading only: the plug-in never writes the user's files. It
// keeps others from writing the table while it reads, where nobody is writing it yet, and
// reads alongside the writer where somebody is; other readers are never shut out. When
// neither way opens it, the message box E0117 is shown and the result is null.
//
// The rows a walk visits: the present ones, or every row of the file in file order, deleted or
// not, as the import pairs shapes with rows by number.
enum class TTableRows { Present, All };
std::unique_ptr<TDBF> OpenCompanionTable(const std::string& fileName,
                                         TTableRows rows = TTableRows::Present);

}  // namespace shp
