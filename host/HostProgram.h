#pragma once
// The run a host program makes of its command line; both hosts share it and differ only in how
// they reach the plug-in's exports and how they perform a script's steps.
#include <cstdint>
#include <string>

#include "host/HostOptions.h"
#include "host/ScriptPerformer.h"
#include "hostapi/HostRecords.h"

struct TPluginExports {
    void(ORV_STDCALL* DescribePlugin)(char* name, std::int32_t* kind) = nullptr;
    void(ORV_STDCALL* InitPlugin)(const THostServices* services) = nullptr;
    std::int32_t(ORV_STDCALL* RunPlugin)() = nullptr;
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
