#pragma once
// The command line that both hosts share (orvane-host.exe also takes the plug-in); the run a
// host program makes of it is HostProgram.h's.
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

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
