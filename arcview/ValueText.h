#pragma once
// The text of a column's value in the table's current record, as the value list shows it and
// the import compares it: a text field's text, a number, date or logical value converted under
// the locale. A blank cell (a field without a value) and a table without records give "".
// An unknown column and a value that cannot be read (a date with month 13) raise.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class TDataSet;
class TDBF;
class TField;
class TStringList;

std::string ValueText(TDataSet& table, const std::string& column);

// ValueText of one column by the bytes its field holds, for the value list and the selected
// import alike: a field's value is a function of its bytes (and of the locale), so the text of
// bytes met before is not made again, and bytes met for the first time are converted without
// moving the cursor. The column is looked up once. Raises where ValueText raises, every time.
class TColumnText {
public:
    TColumnText(TDBF& table, std::string column);
    ~TColumnText();
    TColumnText(const TColumnText&) = delete;
    TColumnText& operator=(const TColumnText&) = delete;

    // The text of a record whose field holds `bytes` (as many as the field is wide);
    // `metBefore`, when given, tells whether an earlier call was given the same bytes.
    const std::string& Of(std::string_view bytes, bool* metBefore = nullptr);
    // For a walk that wants each text once: Of(bytes) where `bytes` (as many as the field is
    // wide) were not given before, nullptr where they were.
    const std::string* New(const unsigned char* bytes);
    // The text of the cursor's record.
    const std::string& Current(bool* metBefore = nullptr);

private:
    // Bytes met so far and their texts. Bytes of up to 16 are their two (overlapping) 8-byte
    // words, compared as such; longer ones are kept whole beside them.
    struct TKey {
        std::uint64_t First = 0, Last = 0, Hash = 0;
    };
    struct TSlot {
        TKey Key;
        std::uint32_t Index = 0;  // 1 + the entry's index in texts_; 0 for an empty slot
    };
    TKey KeyOf(const unsigned char* bytes) const;
    const std::string* Find(const TKey& key, const unsigned char* bytes) const;
    // The text of bytes not found, remembered where they have a key and there is room.
    [[gnu::noinline]] const std::string& Convert(std::string_view bytes, const TKey* key);
    const std::string& Add(const TKey& key, const unsigned char* bytes, std::string text);
    void Rehash(std::size_t slots);
    const TField& Field();

    TDBF& table_;
    std::string column_;
    const TField* field_ = nullptr;
    std::size_t width_ = 0;
    std::string uncached_;
    std::vector<std::string> texts_;
    std::vector<unsigned char> long_;  // the bytes longer than 16, entry by entry
    std::vector<TSlot> slots_;
};

// The value list of a column: the distinct texts of the records a walk from First to the end
// visits, sorted and compared without regard to letter case, the first form met kept; as
// adding ValueText of every record to a TStringList gives them, at a fraction of the cost.
void ListColumnValues(TDBF& table, const std::string& column, TStringList& values);
