#pragma once
// Which shapes of an import a column and a value select, decided on the table's record bytes:
// the rows are read as the file stores them, in large blocks, without moving the table's
// cursor per row, and each distinct content of the column's field is turned into its text
// once, the first time a row holds it. The match is exactly ValueText's text against the
// chosen value, character by character.
//
// Shape n goes with row n of the file, deleted or not: a deleted row selects nothing, and a
// shape beyond the last row has no value, so the empty text selects it.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "dbf/DBF.h"

class TField;
class TReadWindow;

namespace shp {

class TColumnSelection {
public:
    TColumnSelection(TDBF& table, std::string column, std::string chosenValue);
    ~TColumnSelection();
    TColumnSelection(const TColumnSelection&) = delete;
    TColumnSelection& operator=(const TColumnSelection&) = delete;

    // Whether the next shape, the first at the first call, is selected. Raises where the
    // value's text raises: an unknown column at the first shape, bytes that make no value (a
    // date of month 13) at the shape whose row holds them.
    bool Next();

private:
    // Field contents met so far, with whether their text is the chosen value. A content of
    // up to 16 bytes is its two (overlapping) 8-byte words, compared as such; a longer one is
    // kept whole beside them.
    class TMatches {
    public:
        explicit TMatches(std::size_t width) : width_(width) {}
        struct TKey {
            std::uint64_t First = 0, Last = 0, Hash = 0;
        };
        TKey KeyOf(const unsigned char* bytes) const;
        // 1 or 0 for a content met before, -1 for a new one.
        int Find(const TKey& key, const unsigned char* bytes) const;
        void Add(const TKey& key, const unsigned char* bytes, bool match);
        std::size_t Size() const { return size_; }

    private:
        struct TSlot {
            TKey Key;
            std::uint32_t Index = 0;  // 1 + the content's index in long_; 0 for an empty slot
            bool Match = false;
        };
        void Rehash(std::size_t slots);

        std::size_t width_, size_ = 0;
        std::vector<unsigned char> long_;  // the contents longer than 16 bytes
        std::vector<TSlot> slots_;
    };

    const unsigned char* RowBytes(std::int64_t row);

    TDBF& table_;
    std::string column_, chosen_;
    const TField* field_ = nullptr;
    TDBF::TRecordLayout layout_;
    std::size_t fieldOffset_ = 0;
    std::unique_ptr<TReadWindow> rows_;
    std::vector<unsigned char> lastRow_;  // the last row, when the end of the file cuts it short
    std::unique_ptr<TMatches> matches_;
    std::int64_t next_ = 0;
};

}  // namespace shp
