#include "platform/rtl/CodePage.h"

#include <gtest/gtest.h>

#include <string>

namespace {

unsigned char ToOem(unsigned char c) {
    return static_cast<unsigned char>(rtl::CharToOem(std::string(1, static_cast<char>(c)))[0]);
}
unsigned char ToAnsi(unsigned char c) {
    return static_cast<unsigned char>(rtl::OemToChar(std::string(1, static_cast<char>(c)))[0]);
}

TEST(CodePage, KnownPairs) {
    const struct {
        unsigned char ansi, oem;
        const char* name;
    } pairs[] = {
        {0xE9, 0x82, "e acute"},  {0xC9, 0x90, "E acute"},  {0xC4, 0x8E, "A diaeresis"},
        {0xE4, 0x84, "a diaeresis"}, {0xFC, 0x81, "u diaeresis"}, {0xDF, 0xE1, "sharp s"},
        {0xA3, 0x9C, "pound"},    {0xF1, 0xA4, "n tilde"},  {0xB0, 0xF8, "degree"},
        {0xD7, 0x9E, "times"},    {0xA0, 0xFF, "no-break space"}, {'A', 'A', "A"},
        {' ', ' ', "blank"},      {0, 0, "NUL"},
    };
    for (const auto& p : pairs) {
        EXPECT_EQ(ToOem(p.ansi), p.oem) << p.name;
        EXPECT_EQ(ToAnsi(p.oem), p.ansi) << p.name;
    }
}

// Every character both code pages hold survives the trip there and back: all of ASCII and
// all of Latin-1, which code page 850 holds completely.
TEST(CodePage, EachOthersInverseForSharedCharacters) {
    for (int a = 0x20; a <= 0xFF; ++a) {
        if (a >= 0x7F && a < 0xA0) continue;
        const unsigned char oem = ToOem(static_cast<unsigned char>(a));
        EXPECT_EQ(ToAnsi(oem), a) << "ANSI 0x" << std::hex << a;
        if (a >= 0xA0) {
            EXPECT_GE(oem, 0x80) << "ANSI 0x" << std::hex << a << " lost";
        }
    }
    for (int o = 0x80; o <= 0xFF; ++o) {
        const unsigned char ansi = ToAnsi(static_cast<unsigned char>(o));
        if (ansi >= 0xA0) {
            EXPECT_EQ(ToOem(ansi), o) << "OEM 0x" << std::hex << o;
        }
    }
}

TEST(CodePage, BufferFormsConvertInPlaceAndWholeTexts) {
    std::string text = "Caf\xE9 M\xFCller";
    rtl::CharToOemBuff(text.data(), text.data(), text.size());
    EXPECT_EQ(text, "Caf\x82 M\x81ller");
    rtl::OemToCharBuff(text.data(), text.data(), text.size());
    EXPECT_EQ(text, "Caf\xE9 M\xFCller");
    EXPECT_EQ(rtl::CharToOem(std::string("a\0b", 3)), std::string("a\0b", 3));  // NUL is no end
    EXPECT_EQ(rtl::OemToChar(""), "");
}

}  // namespace
