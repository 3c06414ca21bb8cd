// orvane-host.exe: the reference host. Loads a plug-in DLL, serves it the recording host table
// from a main window of its own (so the dialog has a real owner), runs it, and writes the call
// log; with a script a driver thread plays the user.
#include <windows.h>

#include <iostream>

#include "host/HostOptions.h"
#include "host/HostProgram.h"
#include "host/orvane-host/Win32Performer.h"

namespace {

constexpr const char* kMainWindowClass = "OrvaneHostMain";
TWin32Performer* gPerformer = nullptr;

LRESULT CALLBACK MainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == TWin32Performer::kSyncMessage) {
        if (gPerformer) gPerformer->Synced(lParam);
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

HWND CreateMainWindow() {
    WNDCLASSA type{};
    type.lpfnWndProc = MainWindowProc;
    type.hInstance = GetModuleHandleA(nullptr);
    type.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    type.hbrBackground = HBRUSH(COLOR_APPWORKSPACE + 1);
    type.lpszClassName = kMainWindowClass;
    RegisterClassA(&type);
    HWND window = CreateWindowExA(0, kMainWindowClass, "Orvane host", WS_OVERLAPPEDWINDOW, 0, 0,
                                  1000, 620, nullptr, nullptr, type.hInstance, nullptr);
    ShowWindow(window, SW_SHOWNORMAL);
    UpdateWindow(window);
    SetForegroundWindow(window);
    return window;
}

std::string CurrentDirectory() {
    char path[MAX_PATH] = {};
    GetCurrentDirectoryA(MAX_PATH, path);
    return path;
}

template <class P>
P Export(HMODULE module, const char* name) {
    return reinterpret_cast<P>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

}  // namespace

int main(int argc, char** argv) {
    THostOptions options;
    if (auto stop = ReadCommandLine(argc, argv, "orvane-host.exe", true, options)) return *stop;

    HMODULE plugin = LoadLibraryA(options.Plugin.c_str());
    if (!plugin) {
        std::cerr << "orvane-host: cannot load " << options.Plugin << " (error " << GetLastError()
                  << ")\n";
        return 1;
    }
    TPluginExports exports;
    exports.DescribePlugin = Export<decltype(exports.DescribePlugin)>(plugin, "DescribePlugin");
    exports.InitPlugin = Export<decltype(exports.InitPlugin)>(plugin, "InitPlugin");
    exports.RunPlugin = Export<decltype(exports.RunPlugin)>(plugin, "RunPlugin");
    if (!exports.DescribePlugin || !exports.InitPlugin || !exports.RunPlugin) {
        std::cerr << "orvane-host: " << options.Plugin
                  << " does not export DescribePlugin, InitPlugin and RunPlugin\n";
        return 1;
    }

    HWND mainWindow = CreateMainWindow();
    TWin32Performer performer(mainWindow);
    gPerformer = &performer;
    const std::string directory = CurrentDirectory();
    int code = RunHostProgram(options, exports, performer);
    // The plug-in runs in our process: it must leave our current directory where it was.
    if (CurrentDirectory() != directory)
        std::cerr << "orvane-host: the plug-in moved the current directory from " << directory
                  << " to " << CurrentDirectory() << "\n";
    gPerformer = nullptr;
    DestroyWindow(mainWindow);
    std::cout.flush();
    return code;
}
