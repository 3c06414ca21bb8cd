#pragma once
// What the probe and the import share: the main file's fixed layout and the one reading of its
// header, and the base path that the companion files are found from.
#include <cstddef>
#include <cstdint>
#include <string>

#include "shapefile/Format.h"

class TFileStream;

namespace shp {

// The header of the main file, which the index shares: the file code big-endian at 0, then
// from 28 on, little-endian like everything after it, the version, the shape type and the
// bounds.
struct TFileHeader {
    std::int32_t FileCode = 0;
    std::int32_t Version = 0;
    std::int32_t ShapeType = 0;
    double MinX = 0, MinY = 0, MaxX = 0, MaxY = 0;

    bool HasFileCode() const { return FileCode == kFileCode; }
};

// The header at the stream's position, the file's start; EReadError when the file ends first.
TFileHeader ReadFileHeader(TFileStream& file);

// The chosen path without its last three characters; the dot stays ("roads.shp" gives
// "roads."). A path shorter than that gives an empty base.
inline std::string BasePath(const std::string& path) {
    return path.substr(0, path.size() >= 3 ? path.size() - 3 : 0);
}

// The companion of the chosen file with this extension: basePath + extension when that
// exists; else, where names are case-sensitive, an existing file with the same base whose
// extension differs only in letter case; else whatever the case-ignoring lookup of the whole
// name finds. A folder may hold "Roads.shp" beside "roads.shp": the chosen name's own files
// come first, because the other data set's names would sort before them.
std::string CompanionFile(const std::string& basePath, const std::string& extension);

}  // namespace shp
