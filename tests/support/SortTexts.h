#pragma once
// Texts of code page 1252 that sort one way byte by byte and another way as Windows compares
// them, for the tests of the order and for the end-to-end files.
#include <string>
#include <string_view>
#include <vector>

namespace testsupport {

// A text of code page 1252 written in UTF-8, so that a case reads as what it is.
std::string Ansi(std::string_view utf8);

// Names in several spellings each: with and without accents, hyphens, apostrophes and dashes
// in other places, blanks, digits, ligatures and "ß"; each as written, in capitals and in
// small letters.
std::vector<std::string> NamesThatSortApart();

// Pieces to put names together from: letters, accents, expansions, punctuation that counts
// only between otherwise equal texts, symbols, digits, blanks and bytes that count for nothing.
std::vector<std::string> SortPieces();

}  // namespace testsupport
