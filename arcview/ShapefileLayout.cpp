#include "arcview/ShapefileLayout.h"

#include "platform/rtl/FileStream.h"

namespace shp {

std::string CompanionFile(const std::string& basePath, const std::string& extension) {
    const std::string name = basePath + extension;
    const std::size_t slash = basePath.rfind('/');
    const std::size_t stemLength =
        slash == std::string::npos ? basePath.size() : basePath.size() - slash - 1;
    // The chosen name's own files first: another data set named alike in another case may
    // sit beside it, and its names sort before the chosen one's.
    const std::string sameStem = rtl::ResolveFileNameCase(name, stemLength);
    if (rtl::FileExists(sameStem)) return sameStem;
    return rtl::ResolveFileNameCase(name);
}

}  // namespace shp
