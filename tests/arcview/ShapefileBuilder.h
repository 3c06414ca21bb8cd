#pragma once
// Shapefiles for tests, laid out byte by byte: a header, records (good, null, foreign or raw
// content, with the Content Length as given or as computed), gaps of unused bytes, and the
// matching .shx. Tests state exactly what the files hold.
#include <cstdint>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace shptest {

using TBytes = std::vector<std::uint8_t>;
using TPoints = std::vector<std::pair<double, double>>;

inline void PutBE32(TBytes& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + std::size_t(i)] = std::uint8_t(v >> (24 - 8 * i));
}
inline void AppendLE32(TBytes& b, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(std::uint8_t(v >> (8 * i)));
}
inline void AppendBE32(TBytes& b, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(std::uint8_t(v >> (24 - 8 * i)));
}
inline void AppendF64(TBytes& b, double v) {
    std::uint64_t bits;
    std::memcpy(&bits, &v, 8);
    for (int i = 0; i < 8; ++i) b.push_back(std::uint8_t(bits >> (8 * i)));
}

// Record contents.
inline TBytes PointContent(double x, double y, std::int32_t type = 1) {
    TBytes c;
    AppendLE32(c, std::uint32_t(type));
    AppendF64(c, x);
    AppendF64(c, y);
    return c;
}
inline TBytes NullContent() { return TBytes{0, 0, 0, 0}; }
// A polyline or polygon; numParts/numPoints may be given to disagree with the arrays.
inline TBytes PartsContent(std::int32_t type, const std::vector<std::int32_t>& parts,
                           const TPoints& points, std::optional<std::int32_t> numParts = {},
                           std::optional<std::int32_t> numPoints = {}) {
    TBytes c;
    AppendLE32(c, std::uint32_t(type));
    for (int i = 0; i < 4; ++i) AppendF64(c, 0.0);  // box: not read
    AppendLE32(c, std::uint32_t(numParts.value_or(std::int32_t(parts.size()))));
    AppendLE32(c, std::uint32_t(numPoints.value_or(std::int32_t(points.size()))));
    for (std::int32_t p : parts) AppendLE32(c, std::uint32_t(p));
    for (auto [x, y] : points) {
        AppendF64(c, x);
        AppendF64(c, y);
    }
    return c;
}
inline TBytes LineContent(const std::vector<std::int32_t>& parts, const TPoints& points) {
    return PartsContent(3, parts, points);
}
inline TBytes PolygonContent(const std::vector<std::int32_t>& parts, const TPoints& points) {
    return PartsContent(5, parts, points);
}

class TShapefileBuilder {
public:
    explicit TShapefileBuilder(std::int32_t shapeType) : shapeType_(shapeType) {}

    // A record; contentWords, when given, is written as its Content Length instead of the
    // content's true size in 16-bit words.
    TShapefileBuilder& Record(TBytes content, std::optional<std::uint32_t> contentWords = {}) {
        items_.push_back({false, std::move(content), contentWords});
        return *this;
    }
    TShapefileBuilder& Point(double x, double y) { return Record(PointContent(x, y)); }
    TShapefileBuilder& Null() { return Record(NullContent()); }
    // Bytes that belong to no record, as an edit in place leaves them.
    TShapefileBuilder& Gap(TBytes bytes) {
        items_.push_back({true, std::move(bytes), {}});
        return *this;
    }
    TShapefileBuilder& FileCode(std::uint32_t code) {
        fileCode_ = code;
        return *this;
    }

    TBytes Shp() const {
        TBytes b = Header(fileCode_);
        std::uint32_t number = 0;
        for (const Item& item : items_) {
            if (item.gap) {
                b.insert(b.end(), item.bytes.begin(), item.bytes.end());
                continue;
            }
            AppendBE32(b, ++number);
            AppendBE32(b, item.words.value_or(std::uint32_t(item.bytes.size() / 2)));
            b.insert(b.end(), item.bytes.begin(), item.bytes.end());
        }
        PutBE32(b, 24, std::uint32_t(b.size() / 2));
        return b;
    }

    // Offsets and Content Lengths of the records, in 16-bit words, as the .shx gives them.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> Entries() const {
        std::vector<std::pair<std::uint32_t, std::uint32_t>> entries;
        std::size_t at = 100;
        for (const Item& item : items_) {
            if (!item.gap) {
                entries.push_back({std::uint32_t(at / 2),
                                   item.words.value_or(std::uint32_t(item.bytes.size() / 2))});
                at += 8;
            }
            at += item.bytes.size();
        }
        return entries;
    }

    TBytes Shx(const std::vector<std::pair<std::uint32_t, std::uint32_t>>& entries) const {
        TBytes b = Header(9994);
        for (auto [offset, words] : entries) {
            AppendBE32(b, offset);
            AppendBE32(b, words);
        }
        PutBE32(b, 24, std::uint32_t(b.size() / 2));
        return b;
    }
    TBytes Shx() const { return Shx(Entries()); }

private:
    TBytes Header(std::uint32_t fileCode) const {
        TBytes b(100, 0);
        PutBE32(b, 0, fileCode);
        b[28] = 0xE8;  // version 1000, little-endian
        b[29] = 0x03;
        b[32] = std::uint8_t(shapeType_);
        return b;
    }

    struct Item {
        bool gap;
        TBytes bytes;
        std::optional<std::uint32_t> words;
    };
    std::int32_t shapeType_;
    std::uint32_t fileCode_ = 9994;
    std::vector<Item> items_;
};

inline void WriteFile(const std::string& path, const TBytes& bytes) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

}  // namespace shptest
