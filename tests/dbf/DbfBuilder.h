/*
 * Builds the image of a dBASE file in memory and writes it to disk. The chained calls merely
 * collect columns, rows and header overrides; Bytes lays them out as a 32-byte header, a 32-byte
 * descriptor for each column, a carriage return, the rows and the tail. Columns must be added
 * before the rows that use them, since a row is fitted to the columns known at that moment. An
 * override changes the number in the header and leaves the data as it is, which is how a test gets
 * a header that contradicts its file.
 */
#pragma once
// A tiny dBASE writer for tests: fixtures are laid out byte by byte, so a test states exactly
// what the file holds (including broken headers).
#include <algorithm>
#include <cstdint>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace dbftest {

struct Column {
    std::string name;
    char type;
    int width;
    int decimals = 0;
};

class DbfBuilder {
public:
    DbfBuilder& Add(Column c) { columns_.push_back(std::move(c)); return *this; }
    // One record: the field texts in column order, each padded with blanks (or cut) to the
    // column's width. The deletion flag is ' ' unless deleted.
    DbfBuilder& Row(std::vector<std::string> values, bool deleted = false) {
        std::string r(1, deleted ? '*' : ' ');
        for (std::size_t i = 0; i < columns_.size(); ++i) {
            // A missing value becomes a blank field; values beyond the last column are dropped.
            std::string v = i < values.size() ? values[i] : std::string();
            v.resize(std::size_t(columns_[i].width), ' ');
            r += v;
        }
        rows_.push_back(r);
        return *this;
    }
    // The bytes are stored as given, with no deletion flag added and no padding. They count as one
    // row in the derived record count, whatever their length.
    DbfBuilder& RawRow(std::string bytes) { rows_.push_back(std::move(bytes)); return *this; }
    DbfBuilder& RecordCount(std::int32_t n) { count_ = n; return *this; }
    DbfBuilder& HeaderLength(std::int16_t n) { headerLength_ = n; return *this; }
    DbfBuilder& HeaderRecordLength(std::int16_t n) { recordLength_ = n; return *this; }
    DbfBuilder& Tail(std::string bytes) { tail_ = std::move(bytes); return *this; }

    std::string Bytes() const {
        std::string out(32, '\0');
        out[0] = 0x03;
        out[1] = 126; out[2] = 12; out[3] = 22;  // last update, carried unchanged
        Put32(out, 4, count_ ? *count_ : std::int32_t(rows_.size()));
        int widths = 0;
        for (auto& c : columns_) widths += c.width;
        // 32 bytes of header, 32 for each column and 1 for the closing carriage return: one column
        // gives 65, the offset of the first record.
        Put16(out, 8, headerLength_ ? *headerLength_ : std::int16_t(32 * columns_.size() + 33));
        Put16(out, 10, recordLength_ ? *recordLength_ : std::int16_t(widths + 1));
        for (std::size_t i = 0; i < 20; ++i) out[12 + i] = char(0xA0 + i);  // reserved, marked
        for (auto& c : columns_) {
            std::string d(32, '\0');
            d.replace(0, std::min<std::size_t>(c.name.size(), 11), c.name.substr(0, 11));
            d[11] = c.type;
            // The width takes a single byte, so 200 fits but anything above 255 would lose its
            // high bits.
            d[16] = char(c.width);
            d[17] = char(c.decimals);
            out += d;
        }
        out += '\r';
        for (auto& r : rows_) out += r;
        out += tail_;
        return out;
    }

    std::string Write(const std::string& path) const {
        std::ofstream f(path, std::ios::binary | std::ios::trunc);
        std::string b = Bytes();
        f.write(b.data(), std::streamsize(b.size()));
        return path;
    }

private:
    // Lowest byte first. The cast to unsigned lets negative counts through bit for bit: -1 becomes
    // four FF bytes.
    static void Put32(std::string& s, int at, std::int32_t v) {
        for (int i = 0; i < 4; ++i) s[std::size_t(at + i)] = char((std::uint32_t(v) >> (8 * i)) & 0xFF);
    }
    static void Put16(std::string& s, int at, std::int16_t v) {
        for (int i = 0; i < 2; ++i) s[std::size_t(at + i)] = char((std::uint16_t(v) >> (8 * i)) & 0xFF);
    }
    std::vector<Column> columns_;
    std::vector<std::string> rows_;
    // Unset means the number is derived from the columns and rows; a 0 that was set is written as
    // 0.
    std::optional<std::int32_t> count_;
    std::optional<std::int16_t> headerLength_;
    std::optional<std::int16_t> recordLength_;
    std::string tail_;
};

}  // namespace dbftest
