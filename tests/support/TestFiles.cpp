/*
 * Builds the bytes of main files, indexes and tables in memory, starting from what
 * sample::ShpBytes and sample::DbfBytes give and then patching fields at the offsets of the layout
 * namespace. The With... functions take their input by value and return the changed copy, so they
 * chain and leave the caller's file alone. The builders collect items or rows first and lay them
 * out only when the bytes are asked for. Lengths inside a file are not kept up to date by
 * themselves: code that adds bytes has to set them afterwards. WriteRepeatedShapefile streams its
 * records to disk instead.
 */
#include "tests/support/TestFiles.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace testsupport {

using namespace layout;

namespace {

using shp::kFileCode;

// Room for n more bytes at the end; returns where they start.
std::size_t Grow(TBytes& b, std::size_t n) {
    // An offset rather than a pointer, because resize may move the bytes.
    const std::size_t at = b.size();
    b.resize(at + n);
    return at;
}
void AppendI32BE(TBytes& b, std::int32_t v) { sample::PatchI32BE(b, Grow(b, 4), v); }
void AppendI32LE(TBytes& b, std::int32_t v) { sample::PatchI32LE(b, Grow(b, 4), v); }
void AppendF64LE(TBytes& b, double v) { sample::PatchF64LE(b, Grow(b, 8), v); }

// The header the tools' writer gives a file without records, under another file code and
// shape type where asked.
TBytes MainHeader(std::int32_t fileCode, TShapeType shapeType) {
    TBytes b = sample::ShpBytes({shapeType, {}});
    return WithFileCode(std::move(b), fileCode);
}

// Has to run after the last byte is added, as it takes the size at that moment: 128 bytes are
// written as 64 words.
void SetFileLength(TBytes& b) { sample::PatchI32BE(b, kFileLengthAt, std::int32_t(b.size() / 2)); }

std::vector<std::uint8_t> AsBytes(const std::string& s) { return {s.begin(), s.end()}; }

// Owns one open file for writing, emptied when opened. The destructor closes it also when a Put
// throws; copying is deleted because two owners would close the same handle twice.
class TFile {
public:
    explicit TFile(const std::string& path) : f_(std::fopen(path.c_str(), "wb")), path_(path) {
        if (!f_) throw std::runtime_error("cannot write " + path_);
    }
    ~TFile() {
        if (f_) std::fclose(f_);
    }
    TFile(const TFile&) = delete;
    TFile& operator=(const TFile&) = delete;
    void Put(const void* data, std::size_t size) {
        if (std::fwrite(data, 1, size, f_) != size)
            throw std::runtime_error("cannot write " + path_);
    }
    void Put(const TBytes& b) { Put(b.data(), b.size()); }

private:
    std::FILE* f_;
    std::string path_;
};

}  // namespace

void WriteFile(const std::string& path, const std::uint8_t* data, std::size_t size) {
    // The TBytes argument selects the overload brought in from sample, so this does not call
    // itself.
    WriteFile(path, TBytes(data, data + size));
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // A stream that failed to open is at its end at once, so a missing file and an empty one both
    // give an empty string.
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TBytes WithFileCode(TBytes shp, std::int32_t code) {
    sample::PatchI32BE(shp, kFileCodeAt, code);
    return shp;
}
TBytes WithVersion(TBytes shp, std::int32_t version) {
    sample::PatchI32LE(shp, kVersionAt, version);
    return shp;
}
TBytes WithShapeType(TBytes shp, TShapeType type) {
    sample::PatchI32LE(shp, kShapeTypeAt, std::int32_t(type));
    return shp;
}
TBytes CutAt(TBytes bytes, std::size_t size) {
    // Without the min, a size beyond the end would pad the file with zeros instead of leaving it
    // as it is.
    bytes.resize(std::min(size, bytes.size()));
    return bytes;
}

TBytes WithRecordNumbers(TBytes shp, const std::vector<std::int32_t>& numbers) {
    // The offsets are looked up before the first number changes, so each lookup sees the file as
    // it came in.
    std::vector<std::size_t> offsets;
    for (std::size_t i = 0; i < numbers.size(); ++i)
        offsets.push_back(sample::ShpRecordOffset(shp, i));
    for (std::size_t i = 0; i < numbers.size(); ++i)
        sample::PatchI32BE(shp, offsets[i], numbers[i]);
    return shp;
}

// Reads the type and the first record's length before any edit, builds the added bytes apart,
// inserts them right after the first record and patches the lengths last, when the final size is
// known. A file without a first record makes word throw std::out_of_range.
TBytes WithForgedHeads(TBytes shp, std::size_t forged, bool stale) {
    auto word = [&shp](std::size_t at) {
        return std::uint32_t(shp.at(at)) << 24 | std::uint32_t(shp.at(at + 1)) << 16 |
               std::uint32_t(shp.at(at + 2)) << 8 | std::uint32_t(shp.at(at + 3));
    };
    const auto type = TShapeType(word(kShapeTypeAt) >> 24);  // little-endian, below 256
    const std::uint32_t words = word(kHeaderSize + kContentLengthAt);
    const std::size_t end = kHeaderSize + kRecordHeaderSize + 2 * std::size_t(words);

    TBytes region;
    if (stale) {
        AppendI32BE(region, 2);
        AppendI32BE(region, 0);  // its length, once the file's size is known
        const TBytes old = type == TShapeType::Point ? PointContent(7, 7)
                                                     : PartsContent(type, {0}, {{7, 7}, {8, 8}});
        region.insert(region.end(), old.begin(), old.end());
    }
    // Each forged head's length leads to the length word of the head half of them further on,
    // whose bytes read as no head (no shape type, or a length far beyond the file), the second
    // half's to the zero bytes after them: beyond a read window, and to no head.
    const std::size_t first = region.size();
    // A forged head is 12 bytes: number, length and shape type, with no further content of its
    // own.
    constexpr std::size_t kForgedSize = kRecordHeaderSize + 4, kZeros = 16;
    region.resize(first + kForgedSize * forged + kZeros, 0);
    const std::size_t half = forged / 2;
    for (std::size_t i = 0; i < forged; ++i) {
        const std::size_t at = first + kForgedSize * i;
        const std::size_t target = i + half < forged
                                       ? first + kForgedSize * (i + half) + kContentLengthAt
                                       : first + kForgedSize * forged;
        sample::PatchI32BE(region, at, 2);
        // Lengths count from behind the 8-byte record header. With 4 forged heads, head 0 leads to
        // byte 28 of the heads, the length word of head 2, so it gets (28 - 0 - 8) / 2 = 10 words;
        // head 3 at byte 36 leads to the zeros at 48 and gets 2.
        sample::PatchI32BE(region, at + kContentLengthAt,
                           std::int32_t((target - at - kRecordHeaderSize) / 2));
        sample::PatchI32LE(region, at + kOwnTypeAt, std::int32_t(type));
    }
    shp.insert(shp.begin() + std::ptrdiff_t(end), region.begin(), region.end());

    // For a point, 10 words become 8: the next head is then looked for at byte 124, while the
    // inserted bytes start at 128.
    sample::PatchI32BE(shp, kHeaderSize + kContentLengthAt, std::int32_t(words - 2));
    // Patched only after the insertion, because this length runs to the end of the grown file.
    if (stale)
        sample::PatchI32BE(shp, end + kContentLengthAt,
                           std::int32_t((shp.size() - end - kRecordHeaderSize) / 2));
    SetFileLength(shp);
    return shp;
}

TBytes WithRecordCount(TBytes dbf, std::int32_t count) {
    sample::PatchI32LE(dbf, kDbfRecordCountAt, count);
    return dbf;
}
TBytes WithHeaderLength(TBytes dbf, std::int16_t length) {
    // A negative length keeps its bits: -1 is stored as 0xFFFF, which DbfHeaderLength reads back
    // as 65535.
    sample::PatchU16LE(dbf, kDbfHeaderLengthAt, std::uint16_t(length));
    return dbf;
}
TBytes WithRecordLength(TBytes dbf, std::int16_t length) {
    sample::PatchU16LE(dbf, kDbfRecordLengthAt, std::uint16_t(length));
    return dbf;
}
TBytes WithFieldName(TBytes dbf, std::size_t field, const std::string& name) {
    const std::size_t at = DbfDescriptorOffset(field);
    // All 11 bytes are written, so nothing of the old name stays behind; a longer name is cut.
    for (std::size_t i = 0; i < kDbfNameSize; ++i)
        dbf.at(at + i) = i < name.size() ? std::uint8_t(name[i]) : 0;
    return dbf;
}

std::size_t IndexEntryOffset(std::size_t record) { return kHeaderSize + kIndexEntrySize * record; }

std::size_t PartVertexOffset(std::size_t recordOffset, std::size_t numParts, std::size_t k) {
    // The part starts take 4 bytes each and a vertex 16, so vertex 1 of a record with 2 parts lies
    // 52 + 8 + 16 = 76 bytes after the record's start.
    return recordOffset + kPartStartsAt + 4 * numParts + 16 * k;
}

namespace {
std::size_t LoadU16LE(const TBytes& bytes, std::size_t at) {
    return std::size_t(bytes.at(at)) | std::size_t(bytes.at(at + 1)) << 8;
}
}  // namespace

std::size_t DbfHeaderLength(const TBytes& dbf) { return LoadU16LE(dbf, kDbfHeaderLengthAt); }

std::size_t DbfRecordOffset(const TBytes& dbf, std::size_t record) {
    // Follows the header even where a With... function has changed it, so take offsets before
    // forging the lengths if the real rows are meant. A header length of 65 and a record length of
    // 3 put record 2 at 71.
    return DbfHeaderLength(dbf) + record * LoadU16LE(dbf, kDbfRecordLengthAt);
}

std::size_t DbfDescriptorOffset(std::size_t field) {
    return kDbfDescriptorsAt + kDbfDescriptorSize * field;
}

// Walks the descriptors and adds up the widths of the columns before the wanted one, starting
// behind the deletion flag: after a column of width 2, the next cell lies 3 bytes into the record.
// Names are compared with case. A descriptor list without its end byte runs off the data, where
// at() throws std::out_of_range too.
std::size_t DbfCellOffset(const TBytes& dbf, std::size_t record, const std::string& column) {
    std::size_t cell = DbfRecordOffset(dbf, record) + 1;
    for (std::size_t at = kDbfDescriptorsAt; dbf.at(at) != kDbfDescriptorsEnd;
         at += kDbfDescriptorSize) {
        const auto name = dbf.begin() + long(at);
        // The name ends at its first zero, or after 11 bytes when it has none.
        if (std::string(name, std::find(name, name + long(kDbfNameSize), 0)) == column) return cell;
        cell += dbf.at(at + kDbfWidthAt);
    }
    throw std::out_of_range("no column " + column);
}

void InsertZeros(TBytes& bytes, std::size_t at, std::size_t count) {
    // Everything behind moves up, but lengths and offsets stored in the bytes keep their old
    // values.
    bytes.insert(bytes.begin() + long(at), count, 0);
}

void PutText(TBytes& bytes, std::size_t at, const std::string& text) {
    // Overwrites without growing: text that passes the end throws std::out_of_range, with the part
    // before the end already written.
    for (std::size_t i = 0; i < text.size(); ++i) bytes.at(at + i) = std::uint8_t(text[i]);
}

TBytes WithTextAt(TBytes bytes, std::size_t at, const std::string& text) {
    PutText(bytes, at, text);
    return bytes;
}

TBytes PointContent(double x, double y, TShapeType type) {
    TBytes c;
    AppendI32LE(c, std::int32_t(type));
    AppendF64LE(c, x);
    AppendF64LE(c, y);
    return c;
}

TBytes NullContent() { return TBytes{0, 0, 0, 0}; }

// The given counts change only the two count fields; both arrays are still written whole. One part
// with two points makes 80 bytes, or 40 words.
TBytes PartsContent(TShapeType type, const std::vector<std::int32_t>& parts, const TPoints& points,
                    std::optional<std::int32_t> numParts, std::optional<std::int32_t> numPoints) {
    TBytes c;
    AppendI32LE(c, std::int32_t(type));
    for (int i = 0; i < 4; ++i) AppendF64LE(c, 0.0);  // box: not read
    AppendI32LE(c, numParts.value_or(std::int32_t(parts.size())));
    AppendI32LE(c, numPoints.value_or(std::int32_t(points.size())));
    for (std::int32_t p : parts) AppendI32LE(c, p);
    for (auto [x, y] : points) {
        AppendF64LE(c, x);
        AppendF64LE(c, y);
    }
    return c;
}

TShapefileBuilder& TShapefileBuilder::Record(TBytes content,
                                             std::optional<std::uint32_t> contentWords) {
    items_.push_back({false, std::move(content), contentWords});
    return *this;
}

TShapefileBuilder& TShapefileBuilder::Gap(TBytes bytes) {
    items_.push_back({true, std::move(bytes), {}});
    return *this;
}

// Numbers count records only, so a gap uses none up. A given Content Length is written as it
// stands while the real content follows, which is how a record can claim more or less than it
// holds.
TBytes TShapefileBuilder::Shp() const {
    TBytes b = MainHeader(fileCode_, shapeType_);
    std::int32_t number = 0;
    for (const TItem& item : items_) {
        if (!item.Gap) {
            AppendI32BE(b, ++number);
            AppendI32BE(b, std::int32_t(item.Words.value_or(std::uint32_t(item.Bytes.size() / 2))));
        }
        b.insert(b.end(), item.Bytes.begin(), item.Bytes.end());
    }
    SetFileLength(b);
    return b;
}

// Repeats the layout of Shp without building it, so the two have to change together. The position
// advances by the real content size, not the stated one: a point, a gap of 4 bytes and a point
// give offsets 50 and 66.
std::vector<std::pair<std::uint32_t, std::uint32_t>> TShapefileBuilder::Entries() const {
    std::vector<std::pair<std::uint32_t, std::uint32_t>> entries;
    std::size_t at = kHeaderSize;
    for (const TItem& item : items_) {
        if (!item.Gap) {
            entries.push_back(
                {std::uint32_t(at / 2), item.Words.value_or(std::uint32_t(item.Bytes.size() / 2))});
            at += kRecordHeaderSize;
        }
        at += item.Bytes.size();
    }
    return entries;
}

TBytes TShapefileBuilder::Shx(
    const std::vector<std::pair<std::uint32_t, std::uint32_t>>& entries) const {
    // The index gets the regular file code; FileCode changes the main file alone.
    TBytes b = MainHeader(kFileCode, shapeType_);
    for (auto [offset, words] : entries) {
        AppendI32BE(b, std::int32_t(offset));
        AppendI32BE(b, std::int32_t(words));
    }
    SetFileLength(b);
    return b;
}

// The extension is added without a dot, so base has to end in one.
void WriteRepeatedShapefile(const std::string& base, TShapeType shapeType, long records,
                            const TBytes& content, bool withIndex) {
    const std::uint64_t recordSize = kRecordHeaderSize + content.size();
    {
        TBytes header = MainHeader(kFileCode, shapeType);
        // Computed up front because the records are never in memory together: 3 records of 20
        // content bytes give (100 + 3 * 28) / 2 = 92 words. The 64-bit product does not overflow
        // where long has 32 bits.
        sample::PatchI32BE(header, kFileLengthAt,
                           std::int32_t((kHeaderSize + std::uint64_t(records) * recordSize) / 2));
        TFile f(base + "shp");
        f.Put(header);
        TBytes record(kRecordHeaderSize);
        sample::PatchI32BE(record, kContentLengthAt, std::int32_t(content.size() / 2));
        record.insert(record.end(), content.begin(), content.end());
        for (long i = 0; i < records; ++i) {
            // One buffer serves for every record; only its number changes between writes.
            sample::PatchI32BE(record, 0, std::int32_t(i + 1));
            f.Put(record);
        }
    }
    if (withIndex) {
        TBytes header = MainHeader(kFileCode, shapeType);
        sample::PatchI32BE(
            header, kFileLengthAt,
            std::int32_t((kHeaderSize + kRecordHeaderSize * std::uint64_t(records)) / 2));
        TFile f(base + "shx");
        f.Put(header);
        TBytes entry(kRecordHeaderSize);
        sample::PatchI32BE(entry, 4, std::int32_t(content.size() / 2));
        for (long i = 0; i < records; ++i) {
            sample::PatchI32BE(entry, 0,
                               std::int32_t((kHeaderSize + std::uint64_t(i) * recordSize) / 2));
            f.Put(entry);
        }
    }
    // A table with one record per shape, as a real export has: its header and the first row
    // come from the tools' writer, the other rows repeat that one.
    const TBytes one = sample::DbfBytes({{{"ID", 'C', 2}}, {{false, {"ab"}}}});
    // The row is 3 bytes, the deletion flag and the two characters of the cell.
    const std::size_t rowAt = one.size() - 1 - 3;  // before the row and the end-of-file marker
    const TBytes header = WithRecordCount(TBytes(one.begin(), one.begin() + std::ptrdiff_t(rowAt)),
                                          std::int32_t(records));
    TFile f(base + "dbf");
    f.Put(header);
    for (long i = 0; i < records; ++i) f.Put(one.data() + rowAt, 3);
    f.Put(one.data() + one.size() - 1, 1);
}

// Uses the columns added so far, so Add comes before Row. Missing values become blanks and surplus
// ones are ignored: widths 3 and 2 with the single value "abcd" give a blank, "abc" and two
// blanks.
TDbfBuilder& TDbfBuilder::Row(std::vector<std::string> values, bool deleted) {
    std::string r(1, deleted ? '*' : ' ');
    for (std::size_t i = 0; i < columns_.size(); ++i) {
        std::string v = i < values.size() ? values[i] : std::string();
        v.resize(std::size_t(columns_[i].Width), ' ');
        r += v;
    }
    rows_.push_back(r);
    return *this;
}

std::string TDbfBuilder::Bytes() const {
    // The header and descriptors as the tools' writer gives them for a table without rows,
    // then the fields this builder states, then the rows as given.
    sample::TDbfTable table;
    for (const TColumn& c : columns_)
        table.Columns.push_back({c.Name, c.Type, c.Width, c.Decimals});
    TBytes out = sample::DbfBytes(table);
    out.pop_back();  // the end-of-file marker: a Tail gives one where a test wants it
    for (std::size_t i = 0; i < columns_.size(); ++i)
        out = WithFieldName(std::move(out), i, columns_[i].Name);
    // Without a given count, raw rows are counted too. The overrides touch only the header; rows
    // still start right behind the descriptors, whatever length is stated.
    out = WithRecordCount(std::move(out), count_ ? *count_ : std::int32_t(rows_.size()));
    if (headerLength_) out = WithHeaderLength(std::move(out), *headerLength_);
    if (recordLength_) out = WithRecordLength(std::move(out), *recordLength_);
    // Bytes 12 to 31, between the record length and the first descriptor, become 0xA0 to 0xB3.
    for (std::size_t i = 0; i < 20; ++i) out[12 + i] = std::uint8_t(0xA0 + i);  // reserved, marked
    std::string text(out.begin(), out.end());
    for (const std::string& r : rows_) text += r;
    return text + tail_;
}

std::string TDbfBuilder::Write(const std::string& path) const {
    sample::WriteFile(path, AsBytes(Bytes()));
    return path;
}

}  // namespace testsupport
