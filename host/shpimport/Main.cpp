// shpimport: the plug-in's own code on the headless toolkit, run as orvane-host.exe runs the
// DLL: the same options, scripts and call log.
#include <iostream>

#include "host/HostOptions.h"
#include "host/shpimport/HeadlessPerformer.h"
#include "plugin/Run.h"

int main(int argc, char** argv) {
    THostOptions options;
    try {
        options = ParseHostOptions(std::vector<std::string>(argv + 1, argv + argc), false);
    } catch (const EHostUsage& e) {
        std::cerr << "shpimport: " << e.what() << "\n" << HostUsage("shpimport", false);
        return 2;
    }
    if (options.Help) {
        std::cout << HostUsage("shpimport", false);
        return 0;
    }
    TPluginExports exports{&DescribePlugin, &InitPlugin, &RunPlugin};
    THeadlessPerformer performer;
    return RunHostProgram(options, exports, performer);
}
