#include "shapefile/ShapefileLayout.h"

#include "platform/rtl/ByteCursor.h"
#include "platform/rtl/FileStream.h"

namespace shp {

namespace {
constexpr std::size_t kVersionOffset = 28;
}  // namespace

TFileHeader ReadFileHeader(TFileStream& file) {
    unsigned char bytes[kFileHeaderSize];
    file.ReadBuffer(bytes, sizeof bytes);
    rtl::TByteCursor cursor(bytes, sizeof bytes);
    TFileHeader header;
    header.FileCode = cursor.I32BE();
    cursor.Seek(kVersionOffset);
    header.Version = cursor.I32LE();
    header.ShapeType = cursor.I32LE();
    header.MinX = cursor.F64LE();
    header.MinY = cursor.F64LE();
    header.MaxX = cursor.F64LE();
    header.MaxY = cursor.F64LE();
    return header;
}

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
