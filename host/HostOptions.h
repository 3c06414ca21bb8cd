#pragma once
// The command line that both hosts share (orvane-host.exe also takes the plug-in), and the run
// a host program makes of it.
#include <atomic>
#include <cstdint>
#include <fstream>
#include <memory>
#include <mutex>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/CallLog.h"
#include "host/FpuTraps.h"
#include "host/RecordingHost.h"
#include "host/Script.h"

struct TLayerOption {
    std::string Name;
    double PointParam1 = 0, PointParam2 = 0;
};

struct THostOptions {
    std::string Plugin;  // --plugin PATH.dll (orvane-host.exe only)
    double MinX = 0, MinY = 0, MaxX = 1000, MaxY = 1000;
    std::vector<TLayerOption> Layers{{"Terrain", 0, 0}};
    std::string ScriptPath;
    std::string LogPath;  // "" none, "-" standard output
    std::string SvgPath;
    bool CountOnly = false;
    bool FpuTraps = false;    // --fpu-traps: floating-point exceptions unmasked, and checked
    bool FpuEntries = false;  // --fpu-entries: each entry unmasks them itself, and checks
    // --workers N (shpimport only): N worker threads decode ahead on every file, however
    // small, in runs of a few records.
    std::optional<int> Workers;
    std::string ShapeFile;  // the positional FILE.shp
    bool Help = false;
    bool Version = false;  // --version: print the release and stop
};

// A command line that cannot be used; its message says why, for the usage text.
class EHostUsage : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// args excludes the program name. Raises EHostUsage.
THostOptions ParseHostOptions(const std::vector<std::string>& args, bool takesPlugin);
std::string HostUsage(const std::string& program, bool takesPlugin);
// The command line of a host's main(): fills options, or gives the exit code to stop with
// (0 after --help or --version, 2 after a usage message).
std::optional<int> ReadCommandLine(int argc, char** argv, const std::string& program,
                                   bool takesPlugin, THostOptions& options);

// ---------------------------------------------------------------------------------------------
// The run a host program makes of its command line; both hosts share it and differ only in how
// they reach the plug-in's exports and how they perform a script's steps.

struct TPluginExports {
    void(ORV_STDCALL* DescribePlugin)(char* name, std::int32_t* kind) = nullptr;
    void(ORV_STDCALL* InitPlugin)(const THostServices* services) = nullptr;
    std::int32_t(ORV_STDCALL* RunPlugin)() = nullptr;
};

// The recording host and the call log of one program run. Calls reach the log from the thread
// of the run and from a script driver's thread, so every line is written under one lock.
class THostSession {
public:
    explicit THostSession(const THostOptions& options);
    ~THostSession();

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

// How a host performs a script: Start comes before RunPlugin, Finish after it has returned.
class TScriptPerformer {
public:
    virtual ~TScriptPerformer() = default;
    virtual void Start(const TScript& script, const std::string& name, THostSession& session) = 0;
    // A run without a script: the message boxes are still the session's, where the host
    // answers them itself. Finish ends it too.
    virtual void StartUnscripted(THostSession&) {}
    // Whether the boxes of a run without a script reach the session too; where they are left
    // to the person, the host cannot tell whether a run that returned 0 said why.
    virtual bool AnswersUnscriptedBoxes() const { return false; }
    virtual TScriptOutcome Finish() = 0;
};

// The records of a main file as its index (the .shx beside it) tells them, without reading the
// main file; -1 when there is no index that holds whole entries under the shapefile's code.
long long IndexedRecordCount(const std::string& shapeFile);

// The whole program after the options: exit code 0 when the run returned, 1 when the program
// could not run (a log or picture that cannot be written), 2 for a script that cannot be read,
// 3 when a step of the script failed, 4 when with --fpu-traps or --fpu-entries the plug-in
// changed the host's floating-point environment or an entry found another than the documented
// one, 5 when RunPlugin returned 0 without a message box saying why, 6 when the script's steps
// did not all run (the dialog never opened to run them).
int RunHostProgram(const THostOptions& options, const TPluginExports& exports,
                   TScriptPerformer& performer);
