#include "platform/ui/Application.h"

#include "platform/rtl/Exceptions.h"
#include "platform/ui/detail/Backend.h"

#ifdef _WIN32
#include <windows.h>
#undef MessageBox
#else
#include <time.h>
#endif

void TApplication::MessageBox(const std::string& text) {
    ui::detail::CurrentBackend().ShowMessageBox(text, Title());
}

void TApplication::ProcessMessages() { ui::detail::CurrentBackend().ProcessMessages(); }

void TApplication::HandleException(const std::exception& e) {
    if (auto* own = dynamic_cast<const Exception*>(&e))
        MessageBox(own->ShownText());
    else
        MessageBox(e.what());
}

void TApplication::HandleUnknownException() { MessageBox("Unknown error"); }

std::uint64_t TApplication::SystemTickCount() {
#ifdef _WIN32
    return GetTickCount64();
#else
    // The coarse clock is read without a system call and is as fine as the tick of Windows.
    timespec now;
    clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
    return std::uint64_t(now.tv_sec) * 1000 + std::uint64_t(now.tv_nsec) / 1000000;
#endif
}

void TApplication::SetCursor(TCursor cursor) {
    cursor_ = cursor;
    ui::detail::CurrentBackend().SetCursor(cursor);
}

// Without a title of its own the program is known by its module's name, the library's when
// it runs inside a host.
const std::string& TApplication::Title() const {
#ifdef _WIN32
    if (title_.empty()) {
        HMODULE module = nullptr;
        GetModuleHandleExA(
            GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
            reinterpret_cast<LPCSTR>(&Application), &module);
        char path[MAX_PATH] = {};
        GetModuleFileNameA(module, path, MAX_PATH);
        std::string name = path;
        if (auto slash = name.find_last_of("\\/"); slash != std::string::npos)
            name.erase(0, slash + 1);
        if (auto dot = name.rfind('.'); dot != std::string::npos) name.erase(dot);
        title_ = name;
    }
#endif
    return title_;
}

TApplication& Application() {
    static TApplication application;
    return application;
}
