#pragma once
// Writes shapefiles (.shp, .shx) and dBASE tables byte by byte, so that sample data and test
// fixtures never depend on the reader they are meant to exercise: they share its constants only.
#include <cstdint>
#include <string>
#include <vector>

#include "shapefile/Format.h"

namespace sample {

using shp::TShapeType;

struct TXY {
    double X = 0, Y = 0;
};

// One record: a point is one part of one vertex; a polyline or polygon has one vertex list per
// part (per ring for polygons, closing point included).
struct TShape {
    std::vector<std::vector<TXY>> Parts;
};

struct TShapeFile {
    TShapeType Kind = TShapeType::Point;
    std::vector<TShape> Shapes;
};

// The file bytes; the .shx index matches the .shp's record offsets.
std::vector<std::uint8_t> ShpBytes(const TShapeFile& file);
std::vector<std::uint8_t> ShxBytes(const TShapeFile& file);

struct TDbfColumn {
    std::string Name;  // at most 10 characters
    char Type = 'C';   // C, N, D or L
    int Width = 10;
    int Decimals = 0;
};

struct TDbfRow {
    bool Deleted = false;
    // One cell per column, as stored: text is padded on the right, numbers on the left, dates
    // are "yyyymmdd", logicals one letter. An empty cell is stored as blanks (no value).
    std::vector<std::string> Cells;
};

struct TDbfTable {
    std::vector<TDbfColumn> Columns;
    std::vector<TDbfRow> Rows;
};

std::vector<std::uint8_t> DbfBytes(const TDbfTable& table);

// Damaged files for tests: the bytes of a valid file with one field overwritten at a known
// offset, so a test names exactly what is broken and everything else stays valid.
void PatchI32BE(std::vector<std::uint8_t>& bytes, std::size_t at, std::int32_t value);
void PatchI32LE(std::vector<std::uint8_t>& bytes, std::size_t at, std::int32_t value);
void PatchU16LE(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint16_t value);
void PatchF64LE(std::vector<std::uint8_t>& bytes, std::size_t at, double value);
// Where record `record` (from 0) of a main file starts, found by walking the Content Lengths
// from the header on; the file must be valid up to that record.
std::size_t ShpRecordOffset(const std::vector<std::uint8_t>& shp, std::size_t record);

// Writes base + ".shp", ".shx" and ".dbf". Raises std::runtime_error naming the file when it
// cannot be written.
void WriteShapefile(const std::string& base, const TShapeFile& file, const TDbfTable& table);
void WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes);

}  // namespace sample
