#pragma once
// The order of Windows-1252 texts under the user's locale with letter case ignored, as sort
// keys: two keys compared byte by byte (a key that is the start of another first) order and
// equate their texts as CompareStringA(LOCALE_USER_DEFAULT, NORM_IGNORECASE) does. Letters
// sort beside their accented forms, digits and most punctuation before letters, "ß" as "ss";
// hyphens, apostrophes and dashes count only where the texts are equal otherwise.
//
// On Windows the keys are the system's own (LCMapStringA), so they follow whatever locale
// the user has. Elsewhere they come from a table made from Windows' answers under en_GB and
// de_DE (CollationTable.cpp, written by make_collation_table.sh), whose keys are shorter than
// the system's but order every text the same way.
#include <cstddef>
#include <string>
#include <string_view>

namespace rtl {

// Appends the key of `text` to `key`.
void AppendSortKey(std::string_view text, std::string& key);

// Compares as the two texts' keys compare: <0, 0 or >0.
int AnsiCompareText(std::string_view a, std::string_view b);

namespace detail {

// How one byte enters a key: up to two primary weights (an expansion such as "ß" has two),
// each with its accent and case weight, or a weight of its own at the end of the key (a
// punctuation mark that counts only between otherwise equal texts), or nothing at all.
struct TCollationEntry {
    unsigned char Count;         // primary weights
    unsigned char Primary[2];    // 2 and up: a rank among the primary weights that occur
    unsigned char Diacritic[2];  // 2: none
    unsigned char Case[2];       // 2: none (what is left when letter case is ignored)
    unsigned char Special[2];    // a punctuation mark's weights; 0, 0 for any other byte
};

struct TCollationTable {
    TCollationEntry Bytes[256];
    // The system's two-byte weight of each rank, from rank 2 on: what turns a key of the
    // table into the system's key (for the table's own checks).
    unsigned char SystemPrimary[254][2];
    std::size_t PrimaryCount;
};

extern const TCollationTable kCollationTable;

// The key of `text` under `table`.
void AppendTableSortKey(const TCollationTable& table, std::string_view text, std::string& key);

// The system's key that a key of `table` stands for.
std::string SystemSortKey(const TCollationTable& table, std::string_view tableKey);

}  // namespace detail
}  // namespace rtl
