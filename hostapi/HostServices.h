#pragma once
// The library's side of the host boundary: the one copy of the host's entry table and the one
// instance of each exchange record, all in static storage that is zero until used, and the six
// entries the library calls. Every call passes the address of that one record; the records the
// library fills keep what the last call left in them, and fields it never writes stay zero.
#include <string>

#include "hostapi/HostGuard.h"
#include "hostapi/HostRecords.h"

// Replaces the whole table copy (all 32 entries) with the host's. During a run the table in
// use stays as it was: the one handed over is kept for the next run (see BeginHostRun).
void InitHostServices(const THostServices& services);
const THostServices& HostServices();

// A run holds the table for its whole length: false when another run is under way (on any
// thread, or this one re-entered from an entry), and then nothing may be called. EndHostRun
// puts a table handed over during the run into use.
bool BeginHostRun();
void EndHostRun();

// The six entries, each called with its context word first. The two that fill a record get it
// cleared first, so a host that writes only some fields never passes on the last call's bytes.
// Whatever an entry raises, a structured exception included, reaches the caller as an EHostError
// (see HostGuard.h).
void HostGetLandscapeInfo();       // fills LandscapeInfo()
void HostGetLayerInfo(int index);  // fills LayerInfo() for that layer
void HostAddPoint();               // hands over PointRecord()
void HostAddLine();                // hands over LineRecord()
void HostAddPolygon();             // hands over PolygonRecord()
void HostEndRun();

// The record and the call of an entry that takes one part of a shape (a line or a ring, as
// kHostEntries says), for whoever hands parts over by entry; empty for any other entry.
struct THostPartEntry {
    TPartRecord* Record = nullptr;
    void (*HandOver)() = nullptr;
};
THostPartEntry HostPartEntry(THostEntryIndex entry);

TLandscapeInfo& LandscapeInfo();
TLayerInfo& LayerInfo();
TPointRecord& PointRecord();
TLineRecord& LineRecord();
TPolygonRecord& PolygonRecord();

// The layer's name: up to its first zero byte, or all kLayerNameLength bytes when none is zero.
std::string LayerName(const TLayerInfo& info);
