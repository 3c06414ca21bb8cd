#pragma once
// One column of an open table read straight from its records, for a walk that decides by the
// field's bytes and never moves the cursor: the rows, the bytes and the deletion marks are
// those a walk with IncludeDeleted would show, in file order, read in large blocks. A last
// row that the end of the file cuts short reads as blanks where its bytes are missing, and
// rows the header counts but the file does not hold are no rows, as for the cursor.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "dbf/DBF.h"

class TField;
class TReadWindow;

class TColumnScan {
public:
    // `field` is one of the table's fields; the table stays open while the scan lives.
    TColumnScan(const TDBF& table, const TField& field);
    ~TColumnScan();
    TColumnScan(const TColumnScan&) = delete;
    TColumnScan& operator=(const TColumnScan&) = delete;

    // Moves to the next row, the first at the first call; false after the last.
    bool Next();
    // Moves past the next rows, up to `most` (at least 1) of those the read window holds
    // whole, for a walk that decides a block of rows in one loop: their count (0 after the
    // last), `records` the first one's record, the others following at RecordLength() apart,
    // valid until the next move. Row() is then the last of them.
    std::size_t NextRows(std::size_t most, const unsigned char*& records);
    std::size_t RecordLength() const { return std::size_t(layout_.RecordLength); }
    // Where the field's bytes begin in a record, and how many they are.
    std::size_t FieldOffset() const { return offset_; }
    std::size_t FieldWidth() const { return width_; }
    // Of the row moved to: its number from 0, the field's bytes (valid until the next call of
    // Next) and whether the row is marked deleted.
    std::int64_t Row() const { return row_; }
    std::string_view Bytes() const {
        return {reinterpret_cast<const char*>(record_) + offset_, width_};
    }
    bool Deleted() const { return record_ && Deleted(record_); }
    // Whether a record of the table, as NextRows hands them out, is marked deleted.
    static bool Deleted(const unsigned char* record) { return record[0] == kDBFDeletedFlag; }

private:
    const TDBF& table_;
    TDBF::TRecordLayout layout_;
    std::size_t offset_ = 0, width_ = 0;
    std::unique_ptr<TReadWindow> window_;
    std::vector<unsigned char> cutShort_;  // the last row, when the end of the file cuts it
    const unsigned char* record_ = nullptr;
    std::int64_t row_ = -1;
    bool endCutShort_ = false;  // a block ran into the end of the file: row by row from there
};
