/*
 * Turns UTF-8 literals into code page 1252 bytes and builds from them the lists of names and
 * pieces for sorting tests. Both lists are written as one literal, which Split cuts at each "|"
 * and passes through Ansi piece by piece, so a character outside the code page throws when the
 * list is built.
 */
#include "tests/support/SortTexts.h"

#include <map>
#include <stdexcept>

namespace testsupport {

std::string Ansi(std::string_view utf8) {
    // Code page 1252 differs from Latin-1 only in 0x80 to 0x9F, so just those characters need a
    // table.
    static const std::map<char32_t, unsigned char> kAbove0x7F = {
        {U'€', 0x80}, {U'‚', 0x82}, {U'ƒ', 0x83}, {U'„', 0x84}, {U'…', 0x85}, {U'†', 0x86},
        {U'‡', 0x87}, {U'ˆ', 0x88}, {U'‰', 0x89}, {U'Š', 0x8A}, {U'‹', 0x8B}, {U'Œ', 0x8C},
        {U'Ž', 0x8E}, {U'‘', 0x91}, {U'’', 0x92}, {U'“', 0x93}, {U'”', 0x94}, {U'•', 0x95},
        {U'–', 0x96}, {U'—', 0x97}, {U'˜', 0x98}, {U'™', 0x99}, {U'š', 0x9A}, {U'›', 0x9B},
        {U'œ', 0x9C}, {U'ž', 0x9E}, {U'Ÿ', 0x9F}};
    std::string text;
    for (std::size_t i = 0; i < utf8.size();) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        const int length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        if (i + static_cast<std::size_t>(length) > utf8.size())
            throw std::invalid_argument("cut UTF-8");
        // The mask drops the length bits of the lead byte. "€" is E2 82 AC: length 3 and mask 0x0F
        // leave 2, and two rounds of six bits give 0x20AC, which the table turns into 0x80.
        char32_t c = length == 1 ? lead : lead & (0x3F >> (length - 1));
        for (int k = 1; k < length; ++k)
            c = c << 6 | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        i += static_cast<std::size_t>(length);
        if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
            text += static_cast<char>(c);
        else
            text += static_cast<char>(kAbove0x7F.at(c));
    }
    return text;
}

namespace {

// The texts of a list written as one, each ended by "|".
std::vector<std::string> Split(std::string_view list) {
    std::vector<std::string> texts;
    // A text counts only once its "|" is found, so anything after the last one is dropped, and
    // "||" yields an empty text.
    for (std::size_t end; (end = list.find('|')) != std::string_view::npos;) {
        texts.push_back(Ansi(list.substr(0, end)));
        list.remove_prefix(end + 1);
    }
    return texts;
}

}  // namespace

std::vector<std::string> NamesThatSortApart() {
    std::vector<std::string> names;
    for (const std::string& name : Split("A'ana|Aana|Adan|`Adan|Åland|Aland|Æsir|AEsir|Zurich|"
                                         "Zürich|ZURICH|Straße|Strasse|Strase|"
                                         "co-op|coop|Co-Op|Œuvre|oeuvre|Þorshöfn|Thorshofn|Road "
                                         "10|Road 9|Road  9|Road-9|O'Neill|"
                                         "ONeill|O’Neill|Saint-Étienne|Saint "
                                         "Etienne|Saint–Étienne|¹²³|123|1/2|½|naïve|naive|Niño|"
                                         "Nino|Øster|Oster|Öster|d'Arc|D'ARC|Darc|l’été|ete|été| "
                                         "Lead|Lead |Le ad|Lead|-|'|--|a-|"
                                         "-a|a\u00ADb|ab|€uro|Euro||")) {
        // Only ASCII letters change case; "Zürich" becomes "ZüRICH", its ü keeping its byte.
        // Repeated spellings stay in the list.
        std::string upper = name, lower = name;
        for (char& c : upper)
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        for (char& c : lower)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        names.insert(names.end(), {name, upper, lower});
    }
    return names;
}

std::vector<std::string> SortPieces() {
    std::vector<std::string> pieces = Split(
        "a|A|b|e|E|o|s|S|t|z|ä|Ä|é|É|è|ö|ø|å|ç|ñ|ß|ss|æ|ae|œ|oe|þ|th|Š|š|ÿ|Ÿ|-|'|’|–|—| |  |"
        "\u00A0|.|,|/|(|0|1|9|10|²|½|\u00AD|\001|\t|`|^|~|ˆ|˜|¨|´|€|&|_|");
    // Added as a raw byte because Ansi would take 0x81 for the lead of a cut sequence and throw.
    pieces.push_back("\x81");  // one of the five bytes the code page leaves unused
    return pieces;
}

}  // namespace testsupport
