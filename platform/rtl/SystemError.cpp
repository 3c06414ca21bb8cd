#include "platform/rtl/SystemError.h"

#ifdef _WIN32
#include <windows.h>

namespace rtl {

std::string LastSystemErrorText() {
    const DWORD code = GetLastError();
    if (code == ERROR_SUCCESS) return "The system gave no reason.";
    char* text = nullptr;
    const DWORD length = FormatMessageA(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<char*>(&text), 0, nullptr);
    std::string message = length ? std::string(text, length) : "Unknown error";
    if (text) LocalFree(text);
    while (!message.empty() &&
           (message.back() == '\n' || message.back() == '\r' || message.back() == ' '))
        message.pop_back();
    return message;
}

}  // namespace rtl
#endif
