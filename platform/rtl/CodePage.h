#pragma once
// Conversions between the ANSI and the OEM code page. On Windows these are the system calls;
// on Linux a fixed pair of tables, Windows-1252 as ANSI and code page 850 as OEM, which are
// each other's inverse for every character that both hold.
#include <cstddef>
#include <string>

namespace rtl {

void CharToOemBuff(const char* source, char* destination, std::size_t length);
void OemToCharBuff(const char* source, char* destination, std::size_t length);
std::string CharToOem(const std::string& text);
std::string OemToChar(const std::string& text);
// CharToOemBuff as a table of 256 bytes, where it converts byte by byte (both code pages take
// one byte a character), so that a caller may compare converted text byte for byte without
// converting it; null where it does not (a code page of several bytes a character).
const unsigned char* AnsiToOemBytes();

#ifdef _WIN32
// <windows.h> defines the four names above as macros for its own functions ending in "A";
// these let a caller that includes it still reach ours under either spelling.
void CharToOemBuffA(const char* source, char* destination, std::size_t length);
void OemToCharBuffA(const char* source, char* destination, std::size_t length);
std::string CharToOemA(const std::string& text);
std::string OemToCharA(const std::string& text);
#endif

}  // namespace rtl
