#pragma once
// Performs a script on the real dialog from a second thread, with the window messages that a
// person's clicks and keys produce: the plug-in's objects are out of reach behind the DLL, so
// the driver finds the dialog by its caption and the controls by the name each window carries.
#include <windows.h>

#include <atomic>
#include <thread>

#include "host/ScriptPerformer.h"

class TWin32Performer : public TScriptPerformer {
public:
    // syncWindow is a window of the thread that calls RunPlugin; the driver posts kSyncMessage
    // to it and waits until the window procedure hands the number to Synced().
    explicit TWin32Performer(HWND syncWindow);
    ~TWin32Performer() override;

    void Start(const TScript& script, const std::string& name, TRecordedRun& session) override;
    TScriptOutcome Finish() override;

    static constexpr UINT kSyncMessage = WM_APP + 1;
    void Synced(LPARAM number) { synced_.store(long(number)); }

private:
    friend class TWin32Driver;
    HWND syncWindow_;
    DWORD uiThread_ = 0;
    std::thread thread_;
    std::atomic<bool> runReturned_{false};
    std::atomic<bool> driverDone_{true};
    std::atomic<long> synced_{0};
    std::atomic<long> posted_{0};
    TScriptOutcome outcome_;
};
