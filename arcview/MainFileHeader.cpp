/*
 * Reads the header before judging its file code, so a file that ends early raises without the
 * message.
 */
#include "arcview/MainFileHeader.h"

#include "platform/ui/Application.h"

namespace shp {

std::optional<TFileHeader> ReadMainFileHeader(TFileStream& file) {
    const TFileHeader header = ReadFileHeader(file);
    if (header.HasFileCode()) return header;
    Application().MessageBox(kNotAShapefile);
    return std::nullopt;
}

}  // namespace shp
