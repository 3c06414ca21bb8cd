#include "platform/rtl/CodePage.h"

#ifdef _WIN32
#include <windows.h>
#undef CharToOem
#undef OemToChar
#undef CharToOemBuff
#undef OemToCharBuff
#endif

namespace rtl {

#ifdef _WIN32

namespace {
// The Windows calls take a DWORD length; longer texts go through in pieces.
void InPieces(BOOL(WINAPI* convert)(LPCSTR, LPSTR, DWORD), const char* source, char* destination,
              std::size_t length) {
    // A length of 0x50000000 goes through as 0x40000000 and then 0x10000000 bytes; a length of 0
    // makes no call.
    for (std::size_t done = 0; done < length;) {
        const DWORD n =
            static_cast<DWORD>(length - done > 0x40000000u ? 0x40000000u : length - done);
        convert(source + done, destination + done, n);
        done += n;
    }
}
}  // namespace

void CharToOemBuff(const char* source, char* destination, std::size_t length) {
    InPieces(&::CharToOemBuffA, source, destination, length);
}

void OemToCharBuff(const char* source, char* destination, std::size_t length) {
    InPieces(&::OemToCharBuffA, source, destination, length);
}

const unsigned char* AnsiToOemBytes() {
    struct TTable {
        bool ByteWise = false;
        unsigned char Bytes[256] = {};
    };
    static const TTable table = [] {
        TTable t;
        CPINFO ansi{}, oem{};
        t.ByteWise = ::GetCPInfo(CP_ACP, &ansi) && ::GetCPInfo(CP_OEMCP, &oem) &&
                     ansi.MaxCharSize == 1 && oem.MaxCharSize == 1;
        for (int b = 0; t.ByteWise && b < 256; ++b) {
            const char in = static_cast<char>(b);
            char out = 0;
            ::CharToOemBuffA(&in, &out, 1);
            t.Bytes[b] = static_cast<unsigned char>(out);
        }
        return t;
    }();
    return table.ByteWise ? table.Bytes : nullptr;
}

#else

namespace detail {
extern const unsigned char kAnsiToOem[256];
extern const unsigned char kOemToAnsi[256];
}  // namespace detail

namespace {
void Translate(const unsigned char (&table)[256], const char* source, char* destination,
               std::size_t length) {
    // Where char is signed, byte 0xE4 would index the table at -28 without the inner cast.
    for (std::size_t i = 0; i < length; ++i)
        destination[i] = static_cast<char>(table[static_cast<unsigned char>(source[i])]);
}
}  // namespace

void CharToOemBuff(const char* source, char* destination, std::size_t length) {
    Translate(detail::kAnsiToOem, source, destination, length);
}

void OemToCharBuff(const char* source, char* destination, std::size_t length) {
    Translate(detail::kOemToAnsi, source, destination, length);
}

const unsigned char* AnsiToOemBytes() { return detail::kAnsiToOem; }

#endif

std::string CharToOem(const std::string& text) {
    // The result gets its full size first, because the buffer function writes through a bare
    // pointer and cannot grow the string.
    std::string out(text.size(), '\0');
    CharToOemBuff(text.data(), out.data(), text.size());
    return out;
}

std::string OemToChar(const std::string& text) {
    std::string out(text.size(), '\0');
    OemToCharBuff(text.data(), out.data(), text.size());
    return out;
}

#ifdef _WIN32
// In a non-Unicode build the macros of windows.h turn the plain names into these A names, so
// callers compiled with them active still reach the functions above.
void CharToOemBuffA(const char* source, char* destination, std::size_t length) {
    CharToOemBuff(source, destination, length);
}
void OemToCharBuffA(const char* source, char* destination, std::size_t length) {
    OemToCharBuff(source, destination, length);
}
std::string CharToOemA(const std::string& text) { return CharToOem(text); }
std::string OemToCharA(const std::string& text) { return OemToChar(text); }
#endif

}  // namespace rtl
