#include <gtest/gtest.h>

#include <random>
#include <set>

#include "platform/rtl/StringList.h"

namespace {

TEST(AnsiCompareText, IgnoresLetterCase) {
    const struct {
        const char* a;
        const char* b;
        int sign;
    } cases[] = {
        {"abc", "ABC", 0},
        {"a", "b", -1},
        {"B", "a", 1},
        {"ab", "abc", -1},
        {"", "a", -1},
        {"", "", 0},
        {"Zebra", "apple", 1},
        {"Road 2", "road 10", 1},
        {"\xC4pfel", "\xE4PFEL", 0},  // A and a with diaeresis
        {"\xC9t\xE9", "\xE9T\xC9", 0},
    };
    for (const auto& c : cases) {
        const int r = rtl::AnsiCompareText(c.a, c.b);
        EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.a << " vs " << c.b;
        const int back = rtl::AnsiCompareText(c.b, c.a);
        EXPECT_EQ((back > 0) - (back < 0), -c.sign) << c.b << " vs " << c.a;
    }
}

TEST(StringList, SortedWithoutDuplicatesKeepingTheFirstForm) {
    TStringList list;
    for (const char* s : {"beta", "Alpha", "alpha", "Gamma", "BETA", "a", "gamma"}) list.Add(s);
    EXPECT_EQ(list.Strings(), (std::vector<std::string>{"a", "Alpha", "beta", "Gamma"}));
    EXPECT_EQ(list.Add("ALPHA"), 1u);  // the index of the entry that is there
    EXPECT_EQ(list.Add("b"), 2u);      // the index where it went
    EXPECT_EQ(list.Count(), 5u);
    EXPECT_EQ(list[2], "b");
    list.Clear();
    EXPECT_EQ(list.Count(), 0u);
}

TEST(StringList, ManyInsertionsStaySortedAndUnique) {
    std::mt19937 random(12345);
    const std::string letters = "aAbBcC";
    TStringList list;
    std::set<std::string> folded;
    for (int i = 0; i < 3000; ++i) {
        std::string s(1 + random() % 4, ' ');
        for (char& c : s) c = letters[random() % letters.size()];
        const std::size_t at = list.Add(s);
        ASSERT_EQ(rtl::AnsiCompareText(list[at], s), 0);
        std::string lower = s;
        for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        folded.insert(lower);
    }
    ASSERT_EQ(list.Count(), folded.size());
    for (std::size_t i = 1; i < list.Count(); ++i)
        EXPECT_LT(rtl::AnsiCompareText(list[i - 1], list[i]), 0) << list[i - 1] << " / " << list[i];
}

}  // namespace
