#pragma once
// What the probe and the import share: the main file's fixed layout, the messages they show
// about it, and the base path that the companion files are found from.
#include <cstddef>
#include <cstdint>
#include <string>

namespace shp {

constexpr std::int32_t kFileCode = 9994;
constexpr std::size_t kFileHeaderSize = 100;
constexpr std::size_t kFileCodeOffset = 0;    // big-endian
constexpr std::size_t kVersionOffset = 28;    // little-endian, like the rest
constexpr std::size_t kShapeTypeOffset = 32;
constexpr std::size_t kMinXOffset = 36;
constexpr std::size_t kMinYOffset = 44;
constexpr std::size_t kMaxXOffset = 52;
constexpr std::size_t kMaxYOffset = 60;

constexpr std::int32_t kPointShape = 1;
constexpr std::int32_t kPolyLineShape = 3;
constexpr std::int32_t kPolygonShape = 5;

inline constexpr const char* kNotAShapefile =
    "E0115 File is not an ArcView SHP file - Invalid magic number";
inline constexpr const char* kTableOpenFailed = "E0117 Error opening ArcView dbf file";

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
