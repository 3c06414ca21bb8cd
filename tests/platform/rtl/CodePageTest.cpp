#include <gtest/gtest.h>

#include <string>

#include "platform/rtl/CodePage.h"

#ifdef _WIN32
#include <windows.h>  // also checks that our names survive its macros of the same names
#endif

namespace {

// The expectations are those of ANSI 1252 with OEM 850; under Windows that depends on the
// user's locale (en_US has OEM 437).
class CodePage : public ::testing::Test {
protected:
    void SetUp() override {
#ifdef _WIN32
        if (GetACP() != 1252 || GetOEMCP() != 850) GTEST_SKIP() << "not a 1252/850 locale";
#endif
    }
};

unsigned char ToOem(unsigned char c) {
    return static_cast<unsigned char>(rtl::CharToOem(std::string(1, static_cast<char>(c)))[0]);
}
unsigned char ToAnsi(unsigned char c) {
    return static_cast<unsigned char>(rtl::OemToChar(std::string(1, static_cast<char>(c)))[0]);
}

TEST_F(CodePage, KnownPairs) {
    const struct {
        unsigned char ansi, oem;
        const char* name;
    } pairs[] = {
        {0xE9, 0x82, "e acute"},
        {0xC9, 0x90, "E acute"},
        {0xC4, 0x8E, "A diaeresis"},
        {0xE4, 0x84, "a diaeresis"},
        {0xFC, 0x81, "u diaeresis"},
        {0xDF, 0xE1, "sharp s"},
        {0xA3, 0x9C, "pound"},
        {0xF1, 0xA4, "n tilde"},
        {0xB0, 0xF8, "degree"},
        {0xD7, 0x9E, "times"},
        {0xA0, 0xFF, "no-break space"},
        {'A', 'A', "A"},
        {' ', ' ', "blank"},
        {0, 0, "NUL"},
    };
    for (const auto& p : pairs) {
        EXPECT_EQ(ToOem(p.ansi), p.oem) << p.name;
        EXPECT_EQ(ToAnsi(p.oem), p.ansi) << p.name;
    }
}

// Every character that both code pages hold survives the trip there and back: ASCII, all of
// Latin-1 (which code page 850 holds completely) and the florin sign. Characters that only one
// side has become stand-ins, which cannot come back.
TEST_F(CodePage, EachOthersInverseForSharedCharacters) {
    int ansiSurvivors = 0, oemSurvivors = 0;
    for (int a = 0x20; a <= 0xFF; ++a) {
        if (ToAnsi(ToOem(static_cast<unsigned char>(a))) == a) {
            ++ansiSurvivors;
        } else {
            EXPECT_TRUE(a > 0x7F && a < 0xA0) << "ANSI 0x" << std::hex << a << " lost";
        }
    }
    for (int o = 0x80; o <= 0xFF; ++o)
        if (ToOem(ToAnsi(static_cast<unsigned char>(o))) == o) ++oemSurvivors;
    EXPECT_EQ(ansiSurvivors, 96 + 96 + 1);  // ASCII from the blank on, Latin-1, the florin
    EXPECT_EQ(oemSurvivors, 96 + 1);
    EXPECT_EQ(ToOem(0x83), 0x9F);  // the florin
}

TEST_F(CodePage, StandInsForCharactersTheOtherSideLacks) {
    const struct {
        unsigned char from, to;
        bool toOem;
    } cases[] = {
        {0x80, '?', true},    // the euro sign: no counterpart
        {0x8A, 'S', true},    // S caron loses its accent
        {0x93, '"', true},    // curly quotes become straight ones
        {0x96, '-', true},    // en dash
        {0xC4, '-', false},   // box-drawing line
        {0xDA, '+', false},   // box-drawing corner
        {0xB3, 0xA6, false},  // vertical line: broken bar
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.toOem ? ToOem(c.from) : ToAnsi(c.from), c.to) << std::hex << int(c.from);
}

TEST_F(CodePage, BufferFormsConvertInPlaceAndWholeTexts) {
    std::string text = "Caf\xE9 M\xFCller";
    rtl::CharToOemBuff(text.data(), text.data(), text.size());
    EXPECT_EQ(text, "Caf\x82 M\x81ller");
    rtl::OemToCharBuff(text.data(), text.data(), text.size());
    EXPECT_EQ(text, "Caf\xE9 M\xFCller");
    EXPECT_EQ(rtl::CharToOem(std::string("a\0b", 3)), std::string("a\0b", 3));  // NUL is no end
    EXPECT_EQ(rtl::OemToChar(""), "");
}

}  // namespace
