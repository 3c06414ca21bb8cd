#pragma once
// The three functions the host calls, and the run behind RunPlugin. The DLL exports them under
// these undecorated names with stdcall; the native build links them directly.
#include <cstdint>

#include "hostapi/HostRecords.h"

// The key a run holds open, under the current user.
inline constexpr const char* kRegistryKeyPath = "software\\Quillmark\\Orvane";
inline constexpr const char* kPluginName = "Arcview SHP import";
inline constexpr std::int32_t kPluginKind = 2;

extern "C" {
// Writes the name and its zero byte (19 bytes) into name, and the kind into kind.
void ORV_STDCALL DescribePlugin(char* name, std::int32_t* kind);
// Copies the host's whole table; the host's may go away afterwards.
void ORV_STDCALL InitPlugin(const THostServices* services);
// One run: 1 when the dialog was shown and has closed, 0 when there is no terrain layer or the
// run failed (the failure has been shown in a message box).
std::int32_t ORV_STDCALL RunPlugin();
}

// The run's own steps; raises what they raise. RunPlugin is this with every failure caught.
std::int32_t RunImportDialog();
