// The built DLL in a host of its own: loaded with LoadLibrary at whatever address it lands
// on, with its own runtime, showing real windows. The entries of the run's own steps raise in
// turn; each failure is shown in a message box (answered here from a second thread, as a
// person would) and RunPlugin returns 0 to a host that goes on.
#include <gmock/gmock.h>
#include <windows.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "hostapi/HostRecords.h"

namespace {

constexpr DWORD kHostCode = 0xE0484F53;
constexpr int kMessageBoxText = 0xFFFF;

int gRaiseIn = -1;  // the entry that raises
int gEndRuns = 0;

void ORV_STDCALL Unused(std::uint32_t) {}
void Enter(int entry) {
    if (entry == gRaiseIn) RaiseException(kHostCode, 0, 0, nullptr);
}
void ORV_STDCALL GetLandscapeInfo(std::uint32_t, TLandscapeInfo* info) {
    Enter(kGetLandscapeInfo);
    info->LayerCount = 1;
}
void ORV_STDCALL GetLayerInfo(std::uint32_t, std::int32_t, TLayerInfo* info) {
    Enter(kGetLayerInfo);
    std::strcpy(info->Name, "Terrain");
}
void ORV_STDCALL EndRun(std::uint32_t) {
    Enter(kEndRun);
    ++gEndRuns;
}

// Plays the user from a second thread: answers every message box with OK, keeping its text,
// and closes the import dialog as soon as it shows.
class TUser {
public:
    explicit TUser(DWORD uiThread) : uiThread_(uiThread), thread_([this] { Play(); }) {}
    ~TUser() {
        stop_ = true;
        thread_.join();
    }
    std::vector<std::string> Boxes() {
        std::lock_guard<std::mutex> hold(lock_);
        return std::exchange(boxes_, {});
    }

private:
    void Play() {
        while (!stop_) {
            Sleep(50);
            EnumThreadWindows(
                uiThread_,
                [](HWND window, LPARAM self) WINAPI -> BOOL {
                    reinterpret_cast<TUser*>(self)->Answer(window);
                    return TRUE;
                },
                LPARAM(this));
        }
    }
    void Answer(HWND window) {
        if (!IsWindowVisible(window)) return;
        char type[16] = {};
        GetClassNameA(window, type, sizeof type);
        if (std::strcmp(type, "#32770") != 0) {
            PostMessageA(window, WM_CLOSE, 0, 0);
            return;
        }
        char text[256] = {};
        GetWindowTextA(GetDlgItem(window, kMessageBoxText), text, sizeof text);
        {
            std::lock_guard<std::mutex> hold(lock_);
            boxes_.push_back(text);
        }
        // Answered once: the box may still be visible on the next round.
        ShowWindow(window, SW_HIDE);
        PostMessageA(window, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                     LPARAM(GetDlgItem(window, IDOK)));
    }

    DWORD uiThread_;
    std::atomic<bool> stop_{false};
    std::mutex lock_;
    std::vector<std::string> boxes_;
    std::thread thread_;
};

using TRunPlugin = std::int32_t(ORV_STDCALL*)();

// The DLL loaded and given this host's table; its RunPlugin, or nullptr when it cannot be had.
TRunPlugin LoadedPlugin() {
    HMODULE plugin = LoadLibraryA(ORV_PLUGIN_DLL);
    if (!plugin) return nullptr;
    auto initPlugin = reinterpret_cast<void(ORV_STDCALL*)(const THostServices*)>(
        reinterpret_cast<void*>(GetProcAddress(plugin, "InitPlugin")));
    auto runPlugin =
        reinterpret_cast<TRunPlugin>(reinterpret_cast<void*>(GetProcAddress(plugin, "RunPlugin")));
    if (!initPlugin || !runPlugin) return nullptr;
    static THostServices services{};
    for (THostEntry& entry : services.Entries) entry.Code = reinterpret_cast<void*>(&Unused);
    services.Entries[kGetLandscapeInfo].Code = reinterpret_cast<void*>(&GetLandscapeInfo);
    services.Entries[kGetLayerInfo].Code = reinterpret_cast<void*>(&GetLayerInfo);
    services.Entries[kEndRun].Code = reinterpret_cast<void*>(&EndRun);
    initPlugin(&services);
    return runPlugin;
}

TEST(DllRaisingHost, EachStepOfTheRunThatRaisesIsShownAndTheRunReturnsZero) {
    const auto runPlugin = LoadedPlugin();
    ASSERT_NE(runPlugin, nullptr) << ORV_PLUGIN_DLL;

    TUser user(GetCurrentThreadId());
    struct TStep {
        int Entry;
        std::int32_t Result;
        std::vector<std::string> Shown;
    };
    const TStep steps[] = {
        {kGetLandscapeInfo, 0, {"GetLandscapeInfo raised exception E0484F53"}},
        {kGetLayerInfo, 0, {"GetLayerInfo raised exception E0484F53"}},
        {kEndRun, 0, {"EndRun raised exception E0484F53"}},
        {-1, 1, {}},
    };
    for (const TStep& step : steps) {
        gRaiseIn = step.Entry;
        EXPECT_EQ(runPlugin(), step.Result) << step.Entry;
        EXPECT_EQ(user.Boxes(), step.Shown) << step.Entry;
    }
    EXPECT_EQ(gEndRuns, 1);
}

// A dialog whose window the system refuses (a hook stands in for a desktop out of resources)
// is shown as a failure with the system's reason, and the run returns 0.
HHOOK gRefusing = nullptr;
LRESULT CALLBACK RefuseTheDialog(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HCBT_CREATEWND) {
        const CREATESTRUCTA* create = reinterpret_cast<CBT_CREATEWNDA*>(lParam)->lpcs;
        if (create->lpszName && HIWORD(reinterpret_cast<UINT_PTR>(create->lpszName)) &&
            std::strcmp(create->lpszName, "ArcView Interface") == 0) {
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return 1;
        }
    }
    return CallNextHookEx(gRefusing, code, wParam, lParam);
}

TEST(DllRaisingHost, ADialogTheSystemRefusesIsShownWithItsReason) {
    const auto runPlugin = LoadedPlugin();
    ASSERT_NE(runPlugin, nullptr) << ORV_PLUGIN_DLL;
    gRaiseIn = -1;

    char reason[256] = {};
    FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                   ERROR_NOT_ENOUGH_MEMORY, 0, reason, sizeof reason, nullptr);
    std::string expected = std::string("Cannot create the window of FArcview: ") + reason;
    while (!expected.empty() &&
           (expected.back() == '\n' || expected.back() == '\r' || expected.back() == ' '))
        expected.pop_back();

    TUser user(GetCurrentThreadId());
    gRefusing = SetWindowsHookExA(WH_CBT, &RefuseTheDialog, nullptr, GetCurrentThreadId());
    ASSERT_NE(gRefusing, nullptr);
    const std::int32_t result = runPlugin();
    UnhookWindowsHookEx(gRefusing);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(user.Boxes(), std::vector<std::string>{expected});
    // With the system willing again, the next run shows its dialog.
    EXPECT_EQ(runPlugin(), 1);
}

}  // namespace
