#pragma once
// The shapefile format's fixed numbers, one copy for the reader, the writers and the hosts: what
// opens the main file and its index, the sizes of their header, of a record's head and of an
// index entry, the shape types, and the range of the float32 the host holds.
#include <cstddef>
#include <cstdint>
#include <limits>

namespace shp {

constexpr std::int32_t kFileCode = 9994;  // big-endian, first in the main file and the index
constexpr std::int32_t kVersion = 1000;
constexpr std::size_t kFileHeaderSize = 100;  // of the main file, and the same of its index
// A record's head, and an index entry: two big-endian words, the record's number or its offset
// in 16-bit words, then its content length in 16-bit words.
constexpr std::size_t kRecordHeaderSize = 8;
constexpr std::size_t kIndexEntrySize = 8;
constexpr std::size_t kPointSize = 16;  // X, Y as little-endian float64

// The shape types a file says it holds; a record of any file may be the null shape instead.
enum class TShapeType : std::int32_t { Null = 0, Point = 1, PolyLine = 3, Polygon = 5 };

// Whatever is smaller than this in magnitude rounds to a finite float32: values within half a
// unit above the largest float still round to it.
constexpr double kFloatLimit = double(std::numeric_limits<float>::max()) + 0x1p103;

}  // namespace shp
