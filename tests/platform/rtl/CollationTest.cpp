// The order of texts. The cases hold natively and under Wine alike (there AnsiCompareText is
// CompareStringA itself); the proof that the table stands for the system compares the two
// on a large set of texts, so it runs under Wine only, once per locale the table serves.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "platform/rtl/Collation.h"
#include "platform/rtl/StringList.h"
#include "tests/support/SortTexts.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace {

using testsupport::Ansi;

int Sign(int v) { return (v > 0) - (v < 0); }

TEST(AnsiCompareText, OrdersAsWindowsDoes) {
    using namespace std::string_literals;
    const struct {
        std::string a, b;
        int sign;
    } cases[] = {
        {"abc", "ABC", 0},
        {"Zebra", "apple", 1},
        {"Äpfel", "äPFEL", 0},  // letter case only
        {"ä", "a", 1},          // an accent counts after the letters ...
        {"äz", "ab", 1},        // ... so the letters decide first
        {"été", "ete", 1},
        {"été", "ÉTÉ", 0},
        {"Straße", "Strasse", 0},  // sharp s as ss
        {"ß", "sz", -1},
        {"Æsir", "AEsir", 0},  // ligatures as their two letters
        {"Œuvre", "oeuvre", 0},
        {"Þor", "Thor", 0},
        {"ÿ", "y", 1},
        {"Ÿ", "ÿ", 0},
        {"A'ana", "Aana", 1},  // an apostrophe counts only between equal letters
        {"A'ana", "Adan", -1},
        {"`Adan", "A'ana", -1},  // a grave accent is a symbol: before the letters
        {"co-op", "coop", 1},
        {"co-op", "cop", -1},
        {"ab-", "a-b", -1},  // the later the hyphen, the earlier the text
        {"a-b", "a'b", 1},
        {"a–b", "a-b", 1},  // en dash after hyphen
        {"a b", "ab", -1},
        {"a  b", "a b", -1},  // a blank is a symbol too
        {"Road 10", "Road 9", -1},
        {"1", "a", -1},
        {"!", "0", -1},
        {"²", "2", 1},  // superscript two: a two, set apart
        {"²", "3", -1},
        {"a\u00ADb", "ab", 0},  // soft hyphen: ignored
        {"", "\u00AD", 0},
        {"", " ", -1},
        {"", "a", -1},
        {"a\001", "a", 1},   // a control character counts as punctuation
        {"a\0b"s, "ab", 0},  // the zero byte is ignored
    };
    for (const auto& c : cases) {
        const std::string a = Ansi(c.a), b = Ansi(c.b);
        EXPECT_EQ(Sign(rtl::AnsiCompareText(a, b)), c.sign) << c.a << " vs " << c.b;
        EXPECT_EQ(Sign(rtl::AnsiCompareText(b, a)), -c.sign) << c.b << " vs " << c.a;
    }
}

TEST(SortKey, ComparesAsTheTexts) {
    auto key = [](std::string_view text) {
        std::string k;
        rtl::AppendSortKey(text, k);
        return k;
    };
    EXPECT_LT(key("A'ana"), key("Adan"));
    EXPECT_EQ(key("Strasse"), key(Ansi("STRAßE")));
    EXPECT_LT(key(""), key("a"));
    // Appends: what the key already holds stays.
    std::string held = "xy";
    rtl::AppendSortKey("a", held);
    EXPECT_EQ(held, "xy" + key("a"));
}

// Texts meant to find where two orders part: every byte and every pair of bytes, words in
// case variants, with accents, ligatures, hyphens, apostrophes, dashes, digits and blanks in
// any place, all their prefixes, and random texts over an alphabet of such pieces.
std::vector<std::string> CollationTexts() {
    std::vector<std::string> texts;
    for (int a = 0; a < 256; ++a)
        for (int b = 0; b < 256; ++b) texts.push_back({static_cast<char>(a), static_cast<char>(b)});
    for (int a = 0; a < 256; ++a) texts.emplace_back(1, static_cast<char>(a));
    texts.emplace_back();
    for (const std::string& name : testsupport::NamesThatSortApart()) {
        texts.push_back(name);
        for (std::size_t n = 1; n < name.size(); ++n) texts.push_back(name.substr(0, n));
    }
    const std::vector<std::string> pieces = testsupport::SortPieces();
    std::mt19937 random(20240518);
    for (int i = 0; i < 40000; ++i) {
        std::string text;
        const int parts = static_cast<int>(random() % 7);
        for (int p = 0; p < parts; ++p) text += pieces[random() % pieces.size()];
        texts.push_back(text);
        if (i % 8 == 0)
            for (std::size_t n = 1; n < text.size(); ++n) texts.push_back(text.substr(0, n));
    }
    return texts;
}

// The distinct texts in key order, the first form read of each; as a sorted list that drops
// duplicates holds them.
template <class KeyOf>
std::vector<std::string> SortedByKeys(const std::vector<std::string>& texts, KeyOf keyOf) {
    std::map<std::string, std::string> byKey;
    for (const std::string& text : texts) byKey.emplace(keyOf(text), text);
    std::vector<std::string> sorted;
    for (auto& [key, text] : byKey) sorted.push_back(text);
    return sorted;
}

std::string TableKey(std::string_view text) {
    std::string key;
    rtl::detail::AppendTableSortKey(rtl::detail::kCollationTable, text, key);
    return key;
}

TEST(CollationTable, OneOrderForAllTexts) {
    // Whatever the texts, a key of the table is a key of the system's format, and the order
    // of the table's keys is that of the system's.
    const std::vector<std::string> texts = CollationTexts();
    const auto& table = rtl::detail::kCollationTable;
    ASSERT_GT(table.PrimaryCount, 100u);
    std::vector<std::string> byTable = SortedByKeys(texts, TableKey);
    std::vector<std::string> bySystemFormat = SortedByKeys(texts, [&](const std::string& t) {
        return rtl::detail::SystemSortKey(table, TableKey(t));
    });
    EXPECT_EQ(byTable, bySystemFormat);
    // Every byte has its place: none of the letters or digits is ignored.
    for (unsigned char c = '0'; c <= 'z'; ++c) {
        if (std::isalnum(c)) {
            EXPECT_EQ(table.Bytes[c].Count, 1) << c;
        }
    }
}

#ifdef _WIN32

std::string Hex(const std::string& text) {
    std::string out;
    for (unsigned char c : text) {
        if (c >= 0x20 && c < 0x7F) {
            out += static_cast<char>(c);
        } else {
            char buffer[8];
            std::snprintf(buffer, sizeof buffer, "\\x%02X", c);
            out += buffer;
        }
    }
    return "\"" + out + "\"";
}

// The proof that the committed table stands for Windows: the same texts sorted by the
// system's CompareStringA and by the table give the same entries, the same first forms and
// the same order. ctest runs it under en_GB and under de_DE.
TEST(CollationTable, SortsAsCompareStringA) {
    const std::vector<std::string> texts = CollationTexts();
    std::vector<std::string> bySystem = texts;
    std::stable_sort(
        bySystem.begin(), bySystem.end(),
        [](const std::string& a, const std::string& b) { return rtl::AnsiCompareText(a, b) < 0; });
    // The stable sort keeps equal texts in the order read, so the first of a run is the form
    // a list that drops duplicates keeps.
    bySystem.erase(std::unique(bySystem.begin(), bySystem.end(),
                               [](const std::string& a, const std::string& b) {
                                   return rtl::AnsiCompareText(a, b) == 0;
                               }),
                   bySystem.end());

    const std::vector<std::string> byTable = SortedByKeys(texts, TableKey);
    ASSERT_EQ(byTable.size(), bySystem.size()) << "the table and the system drop other duplicates";
    for (std::size_t i = 0; i < byTable.size(); ++i)
        ASSERT_EQ(byTable[i], bySystem[i])
            << "entry " << i << ": table " << Hex(byTable[i]) << ", system " << Hex(bySystem[i]);

    // The list the plug-in fills on Windows (the system's own keys) holds the same.
    TStringList list;
    for (const std::string& text : texts) list.Add(text);
    EXPECT_EQ(list.Strings(), bySystem);
}

TEST(CollationTable, KeysAreTheSystemsKeys) {
    for (const std::string& text : CollationTexts()) {
        std::string system;
        rtl::AppendSortKey(text, system);
        ASSERT_EQ(rtl::detail::SystemSortKey(rtl::detail::kCollationTable, TableKey(text)), system)
            << Hex(text);
    }
}

#endif

}  // namespace
