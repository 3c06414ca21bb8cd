/*
 * Serialises shapes and tables into complete file images in memory, then writes those images to
 * disk. Sizes are computed before any byte is emitted, because the headers that hold them come
 * first; the size functions and the code that emits records must therefore change together. The
 * .shp and .shx images share one header routine and one content-size rule, which keeps the index
 * in step with the records. Separate helpers overwrite fields in a finished image or locate a
 * record in it.
 */
#include "tools/ShapeWriter.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <limits>
#include <stdexcept>

namespace sample {
namespace detail {

using shp::kFileCode;
using shp::kFileHeaderSize;
using shp::kRecordHeaderSize;
using shp::kVersion;
constexpr std::size_t kDbfHeaderSize = 32;
constexpr std::size_t kDbfDescriptorSize = 32;
constexpr std::uint8_t kDbfVersion = 0x03;
constexpr std::uint8_t kDbfTerminator = 0x0D;
constexpr std::uint8_t kDbfEndOfFile = 0x1A;

// Collects the bytes of one file. Integers are split by shifting, so the output order does not
// depend on the byte order of the host.
class TByteSink {
public:
    void I32BE(std::int32_t v) {
        // Unsigned, so that shifting a negative value is well defined. 9994 is 0x270A and comes
        // out as 00 00 27 0A.
        auto u = std::uint32_t(v);
        for (int shift = 24; shift >= 0; shift -= 8) bytes_.push_back((u >> shift) & 0xFF);
    }
    void I32LE(std::int32_t v) {
        auto u = std::uint32_t(v);
        for (int shift = 0; shift <= 24; shift += 8) bytes_.push_back((u >> shift) & 0xFF);
    }
    void U16LE(std::uint16_t v) {
        bytes_.push_back(v & 0xFF);
        bytes_.push_back(v >> 8);
    }
    void F64LE(double v) {
        std::uint64_t bits;
        // Copies the bit pattern of the double without breaking aliasing rules. 1.0 is
        // 0x3FF0000000000000, so it is stored as six zero bytes, then F0 3F.
        std::memcpy(&bits, &v, sizeof bits);
        for (int shift = 0; shift < 64; shift += 8) bytes_.push_back((bits >> shift) & 0xFF);
    }
    void Byte(std::uint8_t b) { bytes_.push_back(b); }
    void Zeros(std::size_t n) { bytes_.insert(bytes_.end(), n, 0); }
    void Text(const std::string& s) { bytes_.insert(bytes_.end(), s.begin(), s.end()); }
    void PatchI32BE(std::size_t at, std::int32_t v) {
        auto u = std::uint32_t(v);
        for (int i = 0; i < 4; ++i) bytes_[at + i] = (u >> (24 - 8 * i)) & 0xFF;
    }
    std::size_t Size() const { return bytes_.size(); }
    // Moves the buffer out, so call it last.
    std::vector<std::uint8_t> Take() { return std::move(bytes_); }

private:
    std::vector<std::uint8_t> bytes_;
};

struct TBox {
    double MinX = 0, MinY = 0, MaxX = 0, MaxY = 0;
};

// Takes pointers so that one routine serves a single record and a whole file without copying
// shapes. With no vertices at all the box stays at zero.
TBox BoxOf(const std::vector<const TShape*>& shapes) {
    TBox box;
    bool first = true;
    for (const TShape* shape : shapes)
        for (const auto& part : shape->Parts)
            for (const TXY& p : part) {
                // The first vertex seeds the box. Starting from zeros would pin the minimum at 0,
                // while the towns begin at (120, 180).
                if (first) {
                    box = {p.X, p.Y, p.X, p.Y};
                    first = false;
                }
                box.MinX = std::min(box.MinX, p.X);
                box.MinY = std::min(box.MinY, p.Y);
                box.MaxX = std::max(box.MaxX, p.X);
                box.MaxY = std::max(box.MaxY, p.Y);
            }
    return box;
}

std::size_t PointCount(const TShape& shape) {
    std::size_t n = 0;
    for (const auto& part : shape.Parts) n += part.size();
    return n;
}

// Content length of one record in bytes, without its 8-byte header.
std::size_t ContentSize(TShapeType kind, const TShape& shape) {
    // A 4-byte shape type and two 8-byte coordinates.
    if (kind == TShapeType::Point) return 20;
    // The 44 is the type (4), the box (32) and two counts (8); then come 4 bytes per part and 16
    // per vertex. Two parts with eight vertices give 44 + 8 + 128 = 180.
    return 44 + 4 * shape.Parts.size() + 16 * PointCount(shape);
}

// Emits exactly 100 bytes, with big-endian fields first and little-endian ones from the version
// on. fileBytes is passed in because the .shp and .shx differ in length but share everything else
// here.
void MainHeader(TByteSink& out, const TShapeFile& file, std::size_t fileBytes) {
    std::vector<const TShape*> all;
    for (const TShape& s : file.Shapes) all.push_back(&s);
    TBox box = BoxOf(all);
    out.I32BE(kFileCode);
    out.Zeros(20);
    // Lengths are stored in 16-bit words, header included: six points make 100 + 6 * 28 = 268
    // bytes, stored as 134. Every size used here is even, so halving loses nothing.
    out.I32BE(std::int32_t(fileBytes / 2));
    out.I32LE(kVersion);
    out.I32LE(std::int32_t(file.Kind));
    out.F64LE(box.MinX);
    out.F64LE(box.MinY);
    out.F64LE(box.MaxX);
    out.F64LE(box.MaxY);
    out.Zeros(32);  // Z and M ranges: the samples have neither
}

std::size_t ShpSize(const TShapeFile& file) {
    std::size_t size = kFileHeaderSize;
    for (const TShape& s : file.Shapes) size += kRecordHeaderSize + ContentSize(file.Kind, s);
    return size;
}

std::string PadCell(const TDbfColumn& column, const std::string& cell) {
    // Cutting to the width first keeps the subtraction below from wrapping around. Width must not
    // be negative. "1.5" in a width of 5 gets two spaces of padding.
    std::string text = cell.substr(0, std::size_t(column.Width));
    std::string pad(std::size_t(column.Width) - text.size(), ' ');
    // Numbers are right-aligned as dBASE writers store them; everything else left-aligned.
    return column.Type == 'N' || column.Type == 'F' ? pad + text : text + pad;
}

}  // namespace detail

std::vector<std::uint8_t> ShpBytes(const TShapeFile& file) {
    using namespace detail;
    TByteSink out;
    MainHeader(out, file, ShpSize(file));
    // Record numbers start at 1, unlike the zero-based index that ShpRecordOffset takes.
    std::int32_t number = 1;
    for (const TShape& shape : file.Shapes) {
        out.I32BE(number++);
        out.I32BE(std::int32_t(ContentSize(file.Kind, shape) / 2));
        out.I32LE(std::int32_t(file.Kind));
        if (file.Kind == TShapeType::Point) {
            // at() throws std::out_of_range for a shape without a part or vertex. Further vertices
            // are ignored.
            const TXY p = shape.Parts.at(0).at(0);
            out.F64LE(p.X);
            out.F64LE(p.Y);
            continue;
        }
        TBox box = BoxOf({&shape});
        out.F64LE(box.MinX);
        out.F64LE(box.MinY);
        out.F64LE(box.MaxX);
        out.F64LE(box.MaxY);
        out.I32LE(std::int32_t(shape.Parts.size()));
        out.I32LE(std::int32_t(PointCount(shape)));
        // Part starts are vertex indices into the whole record, not byte offsets: parts of 6 and 5
        // vertices give 0 and 6. All starts must precede the first vertex, hence the two loops.
        std::int32_t start = 0;
        for (const auto& part : shape.Parts) {
            out.I32LE(start);
            start += std::int32_t(part.size());
        }
        for (const auto& part : shape.Parts)
            for (const TXY& p : part) {
                out.F64LE(p.X);
                out.F64LE(p.Y);
            }
    }
    return out.Take();
}

std::vector<std::uint8_t> ShxBytes(const TShapeFile& file) {
    using namespace detail;
    TByteSink out;
    MainHeader(out, file, kFileHeaderSize + kRecordHeaderSize * file.Shapes.size());
    // Tracks where the record header sits in the .shp, not in this file. For points the stored
    // word offsets run 50, 64, 78.
    std::size_t offset = kFileHeaderSize;
    for (const TShape& shape : file.Shapes) {
        std::size_t content = ContentSize(file.Kind, shape);
        out.I32BE(std::int32_t(offset / 2));
        out.I32BE(std::int32_t(content / 2));
        offset += kRecordHeaderSize + content;
    }
    return out.Take();
}

std::vector<std::uint8_t> DbfBytes(const TDbfTable& table) {
    using namespace detail;
    // Starts at 1 for the deletion flag that precedes the cells of every row.
    std::size_t recordLength = 1;
    for (const TDbfColumn& c : table.Columns) recordLength += std::size_t(c.Width);
    const std::size_t headerLength = kDbfHeaderSize + kDbfDescriptorSize * table.Columns.size() + 1;

    TByteSink out;
    out.Byte(kDbfVersion);
    // A constant date means the same table always yields the same bytes.
    out.Byte(126);  // last update 2026-12-22, stored as years since 1900
    out.Byte(12);
    out.Byte(22);
    // Deleted rows count too, since they still occupy space in the file.
    out.I32LE(std::int32_t(table.Rows.size()));
    // Both lengths must fit in 16 bits. The towns table has 193 and 37.
    out.U16LE(std::uint16_t(headerLength));
    out.U16LE(std::uint16_t(recordLength));
    out.Zeros(20);
    for (const TDbfColumn& c : table.Columns) {
        // Ten characters at most leave at least one zero byte in the 11-byte name field.
        std::string name = c.Name.substr(0, 10);
        out.Text(name);
        out.Zeros(11 - name.size());
        out.Byte(std::uint8_t(c.Type));
        out.Zeros(4);
        out.Byte(std::uint8_t(c.Width));
        out.Byte(std::uint8_t(c.Decimals));
        out.Zeros(14);
    }
    out.Byte(kDbfTerminator);
    for (const TDbfRow& row : table.Rows) {
        out.Byte(row.Deleted ? '*' : ' ');
        // Driven by the columns, so a short row is filled with blanks and surplus cells are
        // dropped. Each row thus takes exactly recordLength bytes.
        for (std::size_t i = 0; i < table.Columns.size(); ++i)
            out.Text(PadCell(table.Columns[i], i < row.Cells.size() ? row.Cells[i] : ""));
    }
    out.Byte(kDbfEndOfFile);
    return out.Take();
}

// Overwrites in place and never grows the image. Like the other patch functions it uses at(), so a
// field running past the end throws std::out_of_range, after the bytes that fit have been changed.
void PatchI32BE(std::vector<std::uint8_t>& bytes, std::size_t at, std::int32_t value) {
    auto u = std::uint32_t(value);
    for (std::size_t i = 0; i < 4; ++i) bytes.at(at + i) = std::uint8_t(u >> (24 - 8 * i));
}

void PatchI32LE(std::vector<std::uint8_t>& bytes, std::size_t at, std::int32_t value) {
    auto u = std::uint32_t(value);
    for (std::size_t i = 0; i < 4; ++i) bytes.at(at + i) = std::uint8_t(u >> (8 * i));
}

void PatchU16LE(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint16_t value) {
    bytes.at(at) = std::uint8_t(value);
    bytes.at(at + 1) = std::uint8_t(value >> 8);
}

void PatchF64LE(std::vector<std::uint8_t>& bytes, std::size_t at, double value) {
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    for (std::size_t i = 0; i < 8; ++i) bytes.at(at + i) = std::uint8_t(bits >> (8 * i));
}

std::size_t ShpRecordOffset(const std::vector<std::uint8_t>& shp, std::size_t record) {
    std::size_t at = detail::kFileHeaderSize;
    for (std::size_t i = 0; i < record; ++i) {
        std::uint32_t words = 0;
        // Assembles the big-endian word count from bytes 4 to 7 of the record header. With point
        // records, record 2 is found at 100 + 28 + 28 = 156.
        for (std::size_t b = 4; b < 8; ++b) words = words << 8 | shp.at(at + b);
        at += detail::kRecordHeaderSize + 2 * std::size_t(words);
    }
    // An index equal to the record count lands on the end of the file, where no header fits.
    // Larger ones already fail in at() above.
    if (at + detail::kRecordHeaderSize > shp.size()) throw std::out_of_range("no such record");
    return at;
}

void WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    // Binary mode matters: the file code contains the byte 0x0A, which text mode would expand on
    // Windows.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    // Closing before the check flushes the buffer, so a late write error is caught as well as a
    // failed open.
    out.close();
    if (!out) throw std::runtime_error("cannot write " + path);
}

// Stops at the first file that fails, leaving those before it in place. Rows pair with shapes by
// position, and their counts are not compared.
void WriteShapefile(const std::string& base, const TShapeFile& file, const TDbfTable& table) {
    WriteFile(base + ".shp", ShpBytes(file));
    WriteFile(base + ".shx", ShxBytes(file));
    WriteFile(base + ".dbf", DbfBytes(table));
}

}  // namespace sample
