#pragma once
// The main file's header as the probe and the import take it: a file whose file code says it is
// no shapefile is refused in front of the person.
#include <optional>

#include "shapefile/ShapefileLayout.h"

class TFileStream;

namespace shp {

inline constexpr const char* kNotAShapefile =
    "E0115 File is not an ArcView SHP file - Invalid magic number";

// The header at the stream's position, the file's start; when its file code says it is no
// shapefile, the message E0115 has been shown and the result is empty. EReadError when the
// file ends first.
std::optional<TFileHeader> ReadMainFileHeader(TFileStream& file);

}  // namespace shp
