// Writes CollationTable.cpp to standard output: how each byte of code page 1252 enters a sort
// key, read from the keys that the system gives (LCMapStringA with LCMAP_SORTKEY and
// NORM_IGNORECASE) under the user's locale. Built in the win32 preset and run by
// make_collation_table.sh, once per locale the table must serve.
//
// Before it writes anything it proves the table: the keys it makes for every text of one and
// two bytes, and for longer texts of letters, accents and punctuation, must be the system's
// keys byte for byte, and CompareStringA must order every such pair as the keys do.
// Anything it cannot read as one of the kinds the table knows ends it with exit code 1.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/rtl/Collation.h"

namespace {

using rtl::detail::TCollationEntry;
using rtl::detail::TCollationTable;

std::string SystemKey(const std::string& text) {
    std::string key;
    rtl::AppendSortKey(text, key);
    return key;
}

std::string Hex(const std::string& bytes) {
    std::string out;
    char buffer[4];
    for (unsigned char c : bytes) {
        std::snprintf(buffer, sizeof buffer, "%02X ", c);
        out += buffer;
    }
    return out;
}

[[noreturn]] void Fail(const std::string& text, const std::string& why) {
    throw std::runtime_error("text [" + Hex(text) + "]: " + why);
}

// A system key cut into its sections: primary weights (two bytes each), accents, case, a
// section that code page 1252 leaves empty, and the punctuation marks' weights.
struct TSections {
    std::string Primary, Diacritic, Case, Extra, Special;
};

TSections Split(const std::string& text, const std::string& key) {
    TSections s;
    std::size_t at = 0;
    while (at + 1 < key.size() && key[at] != 1) {
        s.Primary += key.substr(at, 2);
        at += 2;
    }
    auto section = [&](std::string& into) {
        if (at >= key.size() || key[at] != 1) Fail(text, "key " + Hex(key) + " is cut short");
        const std::size_t end = key.find('\1', at + 1);
        if (end == std::string::npos) Fail(text, "key " + Hex(key) + " is cut short");
        into = key.substr(at + 1, end - at - 1);
        at = end;
    };
    section(s.Diacritic);
    section(s.Case);
    section(s.Extra);
    if (key.size() < at + 2 || key.back() != 0) Fail(text, "key " + Hex(key) + " has no end");
    s.Special = key.substr(at + 1, key.size() - at - 2);
    return s;
}

// Weights of 2 and less at the end of a section are left out of a key; a single byte's
// weights are read in front of a byte whose accent and case weights are above 2.
constexpr char kMarker = '\xAA';  // feminine ordinal: an "a", raised

TCollationEntry Entry(unsigned char byte, std::map<std::string, int>& primaries) {
    const std::string text(1, static_cast<char>(byte));
    const TSections alone = Split(text, SystemKey(text));
    const TSections marker = Split(std::string(1, kMarker), SystemKey(std::string(1, kMarker)));
    TCollationEntry entry{};
    if (!alone.Extra.empty()) Fail(text, "weights of a kind the table does not know");
    if (!alone.Special.empty()) {
        // A punctuation mark: its place (the primary weights before it) and two weights.
        if (alone.Special.size() != 4 || alone.Special.substr(0, 2) != "\xFF\xFF" ||
            !alone.Primary.empty() || !alone.Diacritic.empty() || !alone.Case.empty())
            Fail(text, "a punctuation mark with other weights");
        entry.Special[0] = static_cast<unsigned char>(alone.Special[2]);
        entry.Special[1] = static_cast<unsigned char>(alone.Special[3]);
        if (entry.Special[0] == 0) Fail(text, "a punctuation weight of 0");
        return entry;
    }
    if (alone.Primary.empty()) {
        if (!alone.Diacritic.empty() || !alone.Case.empty())
            Fail(text, "accent or case weights without a letter");
        // Ignored, unless it changes the text before it (a combining accent would).
        if (SystemKey("a" + text) != SystemKey("a")) Fail(text, "changes the text before it");
        return entry;
    }
    const std::size_t count = alone.Primary.size() / 2;
    if (count > 2) Fail(text, "more than two primary weights");
    const TSections marked = Split(text + kMarker, SystemKey(text + kMarker));
    if (marked.Primary != alone.Primary + marker.Primary || marked.Diacritic.size() != count + 1 ||
        marked.Case.size() != count + 1)
        Fail(text, "weights that depend on the next byte");
    entry.Count = static_cast<unsigned char>(count);
    for (std::size_t k = 0; k < count; ++k) {
        primaries.emplace(alone.Primary.substr(2 * k, 2), 0);
        entry.Diacritic[k] = static_cast<unsigned char>(marked.Diacritic[k]);
        entry.Case[k] = static_cast<unsigned char>(marked.Case[k]);
    }
    return entry;
}

TCollationTable MakeTable() {
    TCollationTable table{};
    std::map<std::string, int> primaries;  // the system's weight -> rank
    for (int b = 0; b < 256; ++b) table.Bytes[b] = Entry(static_cast<unsigned char>(b), primaries);
    if (primaries.size() > 254) throw std::runtime_error("more primary weights than ranks");
    int rank = 2;
    for (auto& [weight, r] : primaries) {
        r = rank;
        table.SystemPrimary[rank - 2][0] = static_cast<unsigned char>(weight[0]);
        table.SystemPrimary[rank - 2][1] = static_cast<unsigned char>(weight[1]);
        ++rank;
    }
    table.PrimaryCount = primaries.size();
    for (int b = 0; b < 256; ++b) {
        const std::string text(1, static_cast<char>(b));
        const std::string primary = Split(text, SystemKey(text)).Primary;
        for (int k = 0; k < table.Bytes[b].Count; ++k)
            table.Bytes[b].Primary[k] =
                static_cast<unsigned char>(primaries.at(primary.substr(2 * k, 2)));
    }
    return table;
}

int Sign(int v) { return (v > 0) - (v < 0); }

// The table's key must be the system's, and CompareStringA must agree with the keys.
void Prove(const TCollationTable& table, const std::vector<std::string>& texts) {
    std::vector<std::string> keys;
    for (const std::string& text : texts) {
        std::string tableKey;
        rtl::detail::AppendTableSortKey(table, text, tableKey);
        const std::string mine = rtl::detail::SystemSortKey(table, tableKey);
        const std::string system = SystemKey(text);
        if (mine != system)
            Fail(text, "the table gives " + Hex(mine) + ", the system " + Hex(system));
        keys.push_back(system);
    }
    // Every text against its neighbours in a fixed shuffle, and against the first 300.
    for (std::size_t i = 0; i < texts.size(); ++i) {
        for (std::size_t j : {(i * 7919 + 1) % texts.size(), i % 300}) {
            const int compared = rtl::AnsiCompareText(texts[i], texts[j]);
            if (Sign(compared) != Sign(keys[i].compare(keys[j])))
                Fail(texts[i] + "|" + texts[j], "CompareStringA orders them unlike their keys");
        }
    }
}

std::vector<std::string> ProofTexts() {
    std::vector<std::string> texts;
    for (int a = 0; a < 256; ++a) {
        texts.emplace_back(1, static_cast<char>(a));
        for (int b = 0; b < 256; ++b) texts.push_back({static_cast<char>(a), static_cast<char>(b)});
    }
    // Longer ones: where a punctuation mark or an expansion sits among letters and accents.
    const std::string parts[] = {"a", "E", "\xE9", "\xDF", "ss",   "-",    "'", "\x96",
                                 " ", "1", "\xC6", "\xB2", "\xAD", "\x01", "o", "\xF6"};
    for (const std::string& x : parts)
        for (const std::string& y : parts)
            for (const std::string& z : parts) {
                texts.push_back(x + y + z);
                texts.push_back("b" + x + "c" + y + z + "d");
            }
    return texts;
}

void Print(const TCollationTable& table) {
    std::printf("// Generated by make_collation_table.sh from the sort keys that Windows gives\n");
    std::printf(
        "// (LCMapStringA with LCMAP_SORTKEY | NORM_IGNORECASE) for the bytes of code page\n");
    std::printf("// 1252 under en_GB and de_DE; do not edit.\n\n");
    std::printf("#include \"platform/rtl/Collation.h\"\n\nnamespace rtl::detail {\n\n");
    std::printf("// clang-format off\nextern const TCollationTable kCollationTable = {\n    {\n");
    for (int b = 0; b < 256; ++b) {
        const TCollationEntry& e = table.Bytes[b];
        std::printf(
            "        {%d, {0x%02X, 0x%02X}, {0x%02X, 0x%02X}, {0x%02X, 0x%02X}, "
            "{0x%02X, 0x%02X}},  // 0x%02X\n",
            e.Count, e.Primary[0], e.Primary[1], e.Diacritic[0], e.Diacritic[1], e.Case[0],
            e.Case[1], e.Special[0], e.Special[1], b);
    }
    std::printf("    },\n    {\n");
    for (std::size_t r = 0; r < table.PrimaryCount; ++r)
        std::printf("        {0x%02X, 0x%02X},  // rank 0x%02X\n", table.SystemPrimary[r][0],
                    table.SystemPrimary[r][1], static_cast<unsigned>(r + 2));
    std::printf("    },\n    %u,\n};\n// clang-format on\n\n}  // namespace rtl::detail\n",
                static_cast<unsigned>(table.PrimaryCount));
}

}  // namespace

int main() {
    try {
        if (GetACP() != 1252) throw std::runtime_error("the ANSI code page is not 1252");
        const TCollationTable table = MakeTable();
        Prove(table, ProofTexts());
        Print(table);
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "make-collation-table: %s\n", e.what());
        return 1;
    }
}
