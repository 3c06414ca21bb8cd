#pragma once
// The tests' files, all written through the tools' writer (tools/ShapeWriter.h): good
// shapefiles and tables from its descriptions, broken ones as a good file with one field
// overwritten at a known offset (the With... helpers, named by the defect they make), and
// files laid out record by record where a test needs what no valid file holds (gaps between
// records, records of another type, raw table rows, header fields that disagree with the data).
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "shapefile/Format.h"
#include "tools/ShapeWriter.h"

namespace testsupport {

using TBytes = std::vector<std::uint8_t>;
using shp::TShapeType;
// Shape types that a file may say it holds and the import does not take, by name.
inline constexpr TShapeType kMultiPoint{8}, kPointZ{11}, kPolyLineZ{13}, kPolygonZ{15};
using TPoints = std::vector<std::pair<double, double>>;
using sample::WriteFile;
// The `size` bytes from `data` on as the whole file `path`.
void WriteFile(const std::string& path, const std::uint8_t* data, std::size_t size);

// A whole file's bytes, or nothing when it cannot be read.
std::string ReadFile(const std::string& path);

// Where the fields of the three files lie, for a damage at a known offset.
namespace layout {
// The header of a main file and of its index, 100 bytes: the file code (big-endian, 9994), the
// file length (big-endian, in 16-bit words), the version, the shape type and the bounds, MinX
// first.
inline constexpr std::size_t kHeaderSize = shp::kFileHeaderSize;
inline constexpr std::size_t kFileCodeAt = 0, kFileLengthAt = 24, kVersionAt = 28,
                             kShapeTypeAt = 32, kMinXAt = 36;
// A main file's record, from its start: its number and Content Length (big-endian, in 16-bit
// words), then its content: its own shape type, and a point's X and Y, or a polyline's or
// polygon's box, NumParts, NumPoints, the part starts and the points.
inline constexpr std::size_t kRecordHeaderSize = shp::kRecordHeaderSize;
inline constexpr std::size_t kContentLengthAt = 4, kOwnTypeAt = 8;
inline constexpr std::size_t kPointXAt = 12, kPointYAt = 20;
inline constexpr std::size_t kNumPartsAt = 44, kNumPointsAt = 48, kPartStartsAt = 52;
// The index, after its header: per record its offset and Content Length, in 16-bit words.
inline constexpr std::size_t kIndexEntrySize = shp::kIndexEntrySize;
// A table's header: the record count, header length and record length, then from 32 on a
// descriptor of 32 bytes per field (its name in 11 bytes, its type, at 16 its width), ended by
// a byte 0x0D.
inline constexpr std::size_t kDbfRecordCountAt = 4, kDbfHeaderLengthAt = 8, kDbfRecordLengthAt = 10;
inline constexpr std::size_t kDbfDescriptorsAt = 32, kDbfDescriptorSize = 32;
inline constexpr std::size_t kDbfNameSize = 11, kDbfTypeAt = 11, kDbfWidthAt = 16;
inline constexpr std::uint8_t kDbfDescriptorsEnd = 0x0D;
}  // namespace layout

// Where the index entry of record `record` (from 0) lies.
std::size_t IndexEntryOffset(std::size_t record);
// Where vertex k of a polyline or polygon record of `numParts` parts lies, given where the
// record starts.
std::size_t PartVertexOffset(std::size_t recordOffset, std::size_t numParts, std::size_t k);
// A table's header length, and where record `record` (from 0, its deletion flag first) and
// field descriptor `field` (from 0) lie, as the header says.
std::size_t DbfHeaderLength(const TBytes& dbf);
std::size_t DbfRecordOffset(const TBytes& dbf, std::size_t record);
std::size_t DbfDescriptorOffset(std::size_t field);
// `count` zero bytes put in at `at`; `text` over the bytes from `at` on.
void InsertZeros(TBytes& bytes, std::size_t at, std::size_t count);
void PutText(TBytes& bytes, std::size_t at, const std::string& text);

// Defects of a main file's or an index's header.
TBytes WithFileCode(TBytes shp, std::int32_t code);
TBytes WithVersion(TBytes shp, std::int32_t version);
TBytes WithShapeType(TBytes shp, TShapeType type);
// Defects of a table's header: a record count, header length or record length that
// disagrees with the data, or a field name that fills all 11 bytes without its terminating zero.
TBytes WithRecordCount(TBytes dbf, std::int32_t count);
TBytes WithHeaderLength(TBytes dbf, std::int16_t length);
TBytes WithRecordLength(TBytes dbf, std::int16_t length);
TBytes WithFieldName(TBytes dbf, std::size_t field, const std::string& name);
// Where the cell of `column` in record `record` (from 0) of a table lies, as its header says;
// std::out_of_range when the header has no such column.
std::size_t DbfCellOffset(const TBytes& dbf, std::size_t record, const std::string& column);
// `text` over the bytes from `at` on, as an editor that knows no format leaves a file.
TBytes WithTextAt(TBytes bytes, std::size_t at, const std::string& text);
// The first `size` bytes only, as a file cut short by a failed copy.
TBytes CutAt(TBytes bytes, std::size_t size);
// The first records of a main file numbered as given, in file order (1, 3, 2: record 2
// rewritten at the end of the file by an edit in place).
TBytes WithRecordNumbers(TBytes shp, const std::vector<std::int32_t>& numbers);
// A first record whose Content Length lies, two words short so that it leads into its own
// content, followed by bytes inside it that look like the next record's head: with `stale`,
// the head of an old record 2 with its content (the point (7,7), or one part (7,7) (8,8)) and a
// length that reaches the end of the file, as an edit leaves it; then `forged` heads of record
// 2 of the file's shape type whose lengths fit the file but lead far ahead, to no head. The
// file's records follow them.
TBytes WithForgedHeads(TBytes shp, std::size_t forged, bool stale = false);

// Record contents.
TBytes PointContent(double x, double y, TShapeType type = TShapeType::Point);
TBytes NullContent();
// A polyline or polygon; numParts/numPoints may be given to disagree with the arrays.
TBytes PartsContent(TShapeType type, const std::vector<std::int32_t>& parts, const TPoints& points,
                    std::optional<std::int32_t> numParts = {},
                    std::optional<std::int32_t> numPoints = {});
inline TBytes LineContent(const std::vector<std::int32_t>& parts, const TPoints& points) {
    return PartsContent(TShapeType::PolyLine, parts, points);
}
inline TBytes PolygonContent(const std::vector<std::int32_t>& parts, const TPoints& points) {
    return PartsContent(TShapeType::Polygon, parts, points);
}

// A main file and its index, record by record: a header, records (good, null, foreign or raw
// content, with the Content Length as given or as computed) and gaps of unused bytes.
class TShapefileBuilder {
public:
    explicit TShapefileBuilder(TShapeType shapeType) : shapeType_(shapeType) {}

    // A record; contentWords, when given, is written as its Content Length instead of the
    // content's true size in 16-bit words.
    TShapefileBuilder& Record(TBytes content, std::optional<std::uint32_t> contentWords = {});
    TShapefileBuilder& Point(double x, double y) { return Record(PointContent(x, y)); }
    TShapefileBuilder& Null() { return Record(NullContent()); }
    // Bytes that belong to no record, as an edit in place leaves them.
    TShapefileBuilder& Gap(TBytes bytes);
    TShapefileBuilder& FileCode(std::int32_t code) {
        fileCode_ = code;
        return *this;
    }

    TBytes Shp() const;
    // Offsets and Content Lengths of the records, in 16-bit words, as the index gives them.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> Entries() const;
    TBytes Shx(const std::vector<std::pair<std::uint32_t, std::uint32_t>>& entries) const;
    TBytes Shx() const { return Shx(Entries()); }

private:
    struct TItem {
        bool Gap;
        TBytes Bytes;
        std::optional<std::uint32_t> Words;
    };
    TShapeType shapeType_;
    std::int32_t fileCode_ = shp::kFileCode;
    std::vector<TItem> items_;
};

// Writes base + "shp" (and, when asked, base + "shx") of `records` copies of one record
// content, and base + "dbf" of as many rows, streamed rather than built in memory.
void WriteRepeatedShapefile(const std::string& base, TShapeType shapeType, long records,
                            const TBytes& content, bool withIndex = false);

struct TColumn {
    std::string Name;
    char Type;
    int Width;
    int Decimals = 0;
};

// A table row by row, so that a test states exactly what the file holds, including headers
// that disagree with the data: the tools' header and descriptors, the With... defects, then
// the rows. Unlike the tools' tables every cell is padded on the right and no end-of-file
// marker follows the rows unless a Tail gives one; the reserved header bytes are marked so
// that a writer that loses them shows.
class TDbfBuilder {
public:
    TDbfBuilder& Add(TColumn c) {
        columns_.push_back(std::move(c));
        return *this;
    }
    // One record: the field texts in column order, each padded with blanks (or cut) to the
    // column's width. The deletion flag is ' ' unless deleted.
    TDbfBuilder& Row(std::vector<std::string> values, bool deleted = false);
    TDbfBuilder& RawRow(std::string bytes) {
        rows_.push_back(std::move(bytes));
        return *this;
    }
    // Header fields as given instead of as computed.
    TDbfBuilder& RecordCount(std::int32_t n) {
        count_ = n;
        return *this;
    }
    TDbfBuilder& HeaderLength(std::int16_t n) {
        headerLength_ = n;
        return *this;
    }
    TDbfBuilder& HeaderRecordLength(std::int16_t n) {
        recordLength_ = n;
        return *this;
    }
    TDbfBuilder& Tail(std::string bytes) {
        tail_ = std::move(bytes);
        return *this;
    }

    std::string Bytes() const;
    // Writes the table to path and returns path.
    std::string Write(const std::string& path) const;

private:
    std::vector<TColumn> columns_;
    std::vector<std::string> rows_;
    std::optional<std::int32_t> count_;
    std::optional<std::int16_t> headerLength_;
    std::optional<std::int16_t> recordLength_;
    std::string tail_;
};

}  // namespace testsupport
