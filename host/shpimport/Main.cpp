// shpimport: the plug-in's own code on the headless toolkit, run as orvane-host.exe runs the
// DLL: the same options, scripts and call log.
#include "host/HostOptions.h"
#include "host/HostProgram.h"
#include "host/shpimport/HeadlessPerformer.h"
#include "plugin/Run.h"

int main(int argc, char** argv) {
    THostOptions options;
    if (auto stop = ReadCommandLine(argc, argv, "shpimport", false, options)) return *stop;
    TPluginExports exports{&DescribePlugin, &InitPlugin, &RunPlugin};
    THeadlessPerformer performer(options.Workers);
    return RunHostProgram(options, exports, performer);
}
