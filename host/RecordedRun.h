#pragma once
// The recording host and the call log of one run of a host program.
#include <atomic>
#include <fstream>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <vector>

#include "host/CallLog.h"
#include "host/FpuTraps.h"
#include "host/HostOptions.h"
#include "host/RecordingHost.h"
#include "host/Script.h"

// The recording host and the call log of one program run. Calls reach the log from the thread
// of the run and from a script driver's thread, so every line is written under one lock.
class TRecordedRun {
public:
    explicit TRecordedRun(const THostOptions& options);
    ~TRecordedRun();

    TRecordingHost& Host() { return *host_; }
    const THostOptions& Options() const { return options_; }

    void LogDescribePlugin(const std::string& name, int kind);
    void LogInitPlugin();
    void LogRunPlugin(int result);
    // Logs a message box and prints it on standard error: a run without a call log or a
    // script still tells the person what the plug-in said.
    void LogMessageBox(const std::string& text);
    // The message boxes logged so far: a run that returns 0 must have shown one.
    int MessageBoxes() const { return messageBoxes_.load(); }
    void LogDialog(const std::vector<TCallLog::TControlState>& controls);
    // With --fpu-traps or --fpu-entries: every host entry checks its floating-point
    // environment first.
    void WatchFpuTraps(TFpuTraps* traps) { traps_ = traps; }

    // Prints what was imported: the calls per entry, the records of the file last chosen
    // (-1: not counted) and how long each import and each listing took.
    void PrintSummary(std::ostream& out, int result, const std::string& lastFile, long long records,
                      const std::vector<TStepTiming>& timings) const;
    // Writes --svg when it was asked for; false (and a message on err) when it cannot.
    bool WriteSvgFile(std::ostream& err) const;

private:
    THostOptions options_;
    std::ofstream file_;
    std::unique_ptr<TCallLog> log_;
    std::unique_ptr<TRecordingHost> host_;
    std::mutex lock_;
    TFpuTraps* traps_ = nullptr;
    std::atomic<int> messageBoxes_{0};
};
