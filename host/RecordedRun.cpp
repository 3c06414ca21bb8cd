/*
 * Ties one program run together: it builds the recording host from the options, routes its calls
 * to the call log, and at the end prints the summary and draws the picture. The host reports
 * through two hooks set in the constructor, OnCall for log lines and OnEnter for the
 * floating-point check. The Log methods add the lines that do not come from host entries and share
 * the lock with OnCall. PrintSummary and WriteSvgFile read back what the host has gathered, so
 * they belong after the run.
 */
#include "host/RecordedRun.h"

#include <cstdio>
#include <iostream>

#include "host/Svg.h"

namespace {

THostDescription DescriptionOf(const THostOptions& options) {
    THostDescription d;
    d.MinX = options.MinX;
    d.MinY = options.MinY;
    d.MaxX = options.MaxX;
    d.MaxY = options.MaxY;
    // Makes the list exactly that of the options, empty after --layers 0, whatever the description
    // starts with.
    d.Layers.clear();
    for (const TLayerOption& layer : options.Layers)
        d.Layers.push_back({layer.Name, layer.PointParam1, layer.PointParam2});
    d.CountOnly = options.CountOnly;
    return d;
}

}  // namespace

TRecordedRun::TRecordedRun(const THostOptions& options) : options_(options) {
    std::ostream* out = nullptr;
    if (options.LogPath == "-") {
        out = &std::cout;
    } else if (!options.LogPath.empty()) {
        file_.open(options.LogPath, std::ios::out | std::ios::trunc | std::ios::binary);
        // Thrown before a host exists; RunHostProgram turns it into exit code 1.
        if (!file_) throw EHostUsage("cannot write the call log " + options.LogPath);
        out = &file_;
    }
    if (out) log_ = std::make_unique<TCallLog>(*out);
    host_ = std::make_unique<TRecordingHost>(DescriptionOf(options));
    if (log_)
        host_->OnCall = [this](const THostCall& call) {
            std::lock_guard<std::mutex> hold(lock_);
            log_->HostCall(call);
        };
    // traps_ is tested at each call, not here, because WatchFpuTraps sets it after construction
    // and back to null before the traps object is destroyed.
    if (options.FpuTraps || options.FpuEntries)
        host_->OnEnter = [this](const char* entry) {
            if (traps_) traps_->InEntry(entry);
        };
}

TRecordedRun::~TRecordedRun() {
    // The hooks capture this and use lock_, which is declared after host_ and so destroyed before
    // it. Clearing them keeps a late call from reaching members that are gone.
    host_->OnCall = nullptr;
    host_->OnEnter = nullptr;
}

void TRecordedRun::LogDescribePlugin(const std::string& name, int kind) {
    std::lock_guard<std::mutex> hold(lock_);
    if (log_) log_->DescribePlugin(name, kind);
}
void TRecordedRun::LogInitPlugin() {
    std::lock_guard<std::mutex> hold(lock_);
    if (log_) log_->InitPlugin();
}
void TRecordedRun::LogRunPlugin(int result) {
    std::lock_guard<std::mutex> hold(lock_);
    if (log_) log_->RunPlugin(result);
}
void TRecordedRun::LogMessageBox(const std::string& text) {
    std::lock_guard<std::mutex> hold(lock_);
    // Counted and printed even without a log, since RunHostProgram judges a result of 0 by this
    // count.
    ++messageBoxes_;
    std::cerr << "MessageBox  " << text << std::endl;
    if (log_) log_->MessageBox(text);
}
void TRecordedRun::LogDialog(const std::vector<TCallLog::TControlState>& controls) {
    std::lock_guard<std::mutex> hold(lock_);
    if (log_) log_->Dialog(controls);
}

void TRecordedRun::PrintSummary(std::ostream& out, int result, const std::string& lastFile,
                                long long records, const std::vector<TStepTiming>& timings) const {
    const TRecordingHost::TCounts counts = host_->GetCounts();
    out << "RunPlugin returned " << result << "\n";
    if (!lastFile.empty()) {
        out << "file        " << lastFile << ": ";
        if (records < 0)
            out << "records not counted\n";
        else
            out << records << " records\n";
    }
    out << "AddPoint    " << counts.Points << " points\n";
    // A count-only run gives one total of vertices instead of one for each kind of part.
    if (options_.CountOnly) {
        out << "AddLine     " << counts.Lines << " parts\n"
            << "AddPolygon  " << counts.Polygons << " parts\n"
            << "vertices    " << counts.Vertices << " in all parts\n";
    } else {
        out << "AddLine     " << counts.Lines << " parts, " << counts.LineVertices << " vertices\n"
            << "AddPolygon  " << counts.Polygons << " parts, " << counts.PolygonVertices
            << " vertices\n";
    }
    for (const TStepTiming& timing : timings) {
        char seconds[32];
        std::snprintf(seconds, sizeof seconds, "%.6f", timing.Seconds);
        out << timing.What
            << std::string(timing.What.size() < 12 ? 12 - timing.What.size() : 1, ' ') << seconds
            << " s\n";
    }
}

bool TRecordedRun::WriteSvgFile(std::ostream& err) const {
    if (options_.SvgPath.empty()) return true;
    std::ofstream out(options_.SvgPath, std::ios::out | std::ios::trunc | std::ios::binary);
    std::vector<std::string> names;
    for (const TLayerOption& layer : options_.Layers) names.push_back(layer.Name);
    // ParseHostOptions refuses --svg together with --count, so the calls still have their vertices
    // here.
    WriteSvg(out, {options_.MinX, options_.MinY, options_.MaxX, options_.MaxY}, host_->Calls(),
             names);
    // Closing flushes the last buffered bytes, so the test must follow it. A failed open leaves
    // the stream in the failed state too, and this one test catches both.
    out.close();
    if (!out) err << "cannot write the picture " << options_.SvgPath << "\n";
    return bool(out);
}
