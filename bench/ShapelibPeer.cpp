// The shapelib peer: the import's work done with SHPReadObject and DBFReadStringAttribute.
//   bench-shapelib all FILE.shp                   every record
//   bench-shapelib filter FILE.shp COLUMN VALUE   only the records whose COLUMN holds VALUE
//   bench-shapelib values FILE.shp COLUMN         the distinct values of COLUMN, sorted
#include <shapefil.h>

#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <string_view>

#include "Consume.h"

namespace {

int Fail(const std::string& what) {
    std::fprintf(stderr, "bench-shapelib: %s\n", what.c_str());
    return 1;
}

// Counts one vertex for a point; any other shape is cut into its parts, each narrowed into the
// shared buffer and tallied before the next overwrites it.
void HandOver(const SHPObject& shape, bench::TPartBuffer& buffer, bench::TTally& tally) {
    // Shapelib gives a point no parts, so the loop below would hand over nothing for it.
    if (shape.nSHPType == SHPT_POINT) {
        buffer.Fill(
            1, [&](std::size_t) { return shape.padfX[0]; },
            [&](std::size_t) { return shape.padfY[0]; });
        buffer.HandTo(tally);
        return;
    }
    for (int part = 0; part < shape.nParts; ++part) {
        int begin = shape.panPartStart[part];
        // A part ends where the next one starts, the last at the vertex total: starts 0 and 50
        // with 100 vertices give 0 to 49 and 50 to 99.
        int end = part + 1 < shape.nParts ? shape.panPartStart[part + 1] : shape.nVertices;
        // A negative difference would turn into a huge unsigned count in Fill.
        if (end <= begin) continue;
        buffer.Fill(
            std::size_t(end - begin), [&](std::size_t i) { return shape.padfX[begin + i]; },
            [&](std::size_t i) { return shape.padfY[begin + i]; });
        buffer.HandTo(tally);
    }
}

}  // namespace

int main(int argc, char** argv) {
    std::string_view mode = argc > 1 ? argv[1] : "";
    if (!((mode == "all" && argc == 3) || (mode == "filter" && argc == 5) ||
          (mode == "values" && argc == 4)))
        return Fail("usage: all FILE.shp | filter FILE.shp COLUMN VALUE | values FILE.shp COLUMN");
    const char* path = argv[2];

    // Stays null for "all"; the record loop takes that as having no filter.
    DBFHandle table = nullptr;
    int column = -1;
    if (mode != "all") {
        // Shapelib swaps the extension itself, so the .shp path opens the .dbf beside it.
        table = DBFOpen(path, "rb");
        if (!table) return Fail(std::string("cannot open the table of ") + path);
        column = DBFGetFieldIndex(table, argv[3]);
        if (column < 0) return Fail(std::string("no column ") + argv[3]);
    }

    if (mode == "values") {
        // Ordered and told apart by bytes, so "Path" and "path" are two values.
        std::set<std::string> values;
        int records = DBFGetRecordCount(table);
        for (int i = 0; i < records; ++i) {
            const char* text = DBFReadStringAttribute(table, i, column);
            // Copies the text, since shapelib reuses its buffer on the next read.
            values.emplace(text, bench::TrimmedLength(text));
        }
        DBFClose(table);
        std::printf("records %d values %zu:", records, values.size());
        for (const std::string& v : values) std::printf(" %s", v.c_str());
        std::printf("\n");
        return 0;
    }

    SHPHandle shapes = SHPOpen(path, "rb");
    if (!shapes) return Fail(std::string("cannot open ") + path);
    int records = 0, type = 0;
    double min[4], max[4];
    SHPGetInfo(shapes, &records, &type, min, max);

    // Compared with trimmed text, so a VALUE ending in a blank matches no record.
    const std::string_view wanted = mode == "filter" ? argv[4] : "";
    bench::TTally tally;
    bench::TPartBuffer buffer;
    for (int i = 0; i < records; ++i) {
        ++tally.Records;
        // Tested before the shape is read, so a rejected record costs no geometry decoding; it
        // still counts in Records.
        if (table) {
            const char* text = DBFReadStringAttribute(table, i, column);
            if (std::string_view(text, bench::TrimmedLength(text)) != wanted) continue;
        }
        SHPObject* shape = SHPReadObject(shapes, i);
        if (!shape) continue;
        ++tally.Kept;
        HandOver(*shape, buffer, tally);
        // Every SHPReadObject allocates a new object that the caller must free.
        SHPDestroyObject(shape);
    }
    SHPClose(shapes);
    if (table) DBFClose(table);
    tally.Print();
    return 0;
}
