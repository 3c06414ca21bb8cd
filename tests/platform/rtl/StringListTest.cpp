#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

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
    list.Add("ALPHA");
    EXPECT_EQ(list.Count(), 4u);
    // Added after the list was read: in its place when it is read again.
    list.Add("b");
    EXPECT_EQ(list.Count(), 5u);
    EXPECT_EQ(list[2], "b");
    EXPECT_EQ(list.TakeStrings(), (std::vector<std::string>{"a", "Alpha", "b", "beta", "Gamma"}));
    EXPECT_EQ(list.Count(), 0u);
    for (const char* s : {"b", "A", "a", "B"}) list.Add(s);
    EXPECT_EQ(list.Strings(), (std::vector<std::string>{"A", "b"}));
    list.Clear();
    EXPECT_EQ(list.Count(), 0u);
    list.Add("a");
    EXPECT_EQ(list.Strings(), std::vector<std::string>{"a"});
}

// The list as it used to be made: each text put into its place by a binary search, unless
// an equal one is there. The list must hold exactly that, whatever the order texts come in.
std::vector<std::string> InsertedOneByOne(const std::vector<std::string>& texts) {
    std::vector<std::string> sorted;
    for (const std::string& text : texts) {
        auto place = std::lower_bound(sorted.begin(), sorted.end(), text,
                                      [](const std::string& held, const std::string& t) {
                                          return rtl::AnsiCompareText(held, t) < 0;
                                      });
        if (place == sorted.end() || rtl::AnsiCompareText(*place, text) != 0)
            sorted.insert(place, text);
    }
    return sorted;
}

TEST(StringList, HoldsWhatInsertingOneByOneGives) {
    std::mt19937 random(12345);
    const std::vector<std::string> pieces = {"a", "A",    "b", "B",    "\xE4", "\xC4", "-",   "'",
                                             "s", "\xDF", "e", "\xE9", " ",    "1",    "\xAD"};
    for (int count : {3000, 20000}) {
        std::vector<std::string> texts;
        for (int i = 0; i < count; ++i) {
            std::string s;
            for (std::size_t n = 1 + random() % 5; n > 0; --n)
                s += pieces[random() % pieces.size()];
            texts.push_back(s);
        }
        if (count > 3000) {
            // Many distinct texts: the index grows many times over.
            for (int i = 0; i < count; ++i) texts.push_back("name " + std::to_string(i * 7919));
        }
        TStringList list;
        for (const std::string& s : texts) list.Add(s);
        const std::vector<std::string> expected = InsertedOneByOne(texts);
        ASSERT_EQ(list.Count(), expected.size());
        EXPECT_TRUE(list.Strings() == expected);
    }
}

}  // namespace
