#include "host/HostOptions.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <optional>

#include "host/Svg.h"
#include "shapefile/IndexPlan.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FileStream.h"

namespace {

// Options are read in the C locale whatever the user's: a command line in a script must mean
// the same on every machine.
bool ParseNumber(const std::string& text, double& value) {
    if (text.empty() || text.front() == ' ') return false;
    char* end = nullptr;
    errno = 0;
    value = std::strtod(text.c_str(), &end);
    return errno == 0 && end == text.c_str() + text.size() && std::isfinite(value);
}

std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::string::size_type start = 0;
    for (;;) {
        auto at = text.find(separator, start);
        parts.push_back(text.substr(start, at - start));
        if (at == std::string::npos) return parts;
        start = at + 1;
    }
}

void ParseLandscape(const std::string& text, THostOptions& options) {
    auto parts = Split(text, ',');
    double v[4];
    if (parts.size() != 4) throw EHostUsage("--landscape wants MINX,MINY,MAXX,MAXY");
    for (int i = 0; i < 4; ++i)
        if (!ParseNumber(parts[i], v[i]))
            throw EHostUsage("--landscape: not a number: " + parts[i]);
    options.MinX = v[0];
    options.MinY = v[1];
    options.MaxX = v[2];
    options.MaxY = v[3];
}

// NAME or NAME,P1,P2. A name may hold commas itself; only two trailing numbers are values.
TLayerOption ParseLayer(const std::string& text) {
    TLayerOption layer{text, 0, 0};
    auto second = text.rfind(',');
    if (second != std::string::npos && second > 0) {
        auto first = text.rfind(',', second - 1);
        double p1, p2;
        if (first != std::string::npos &&
            ParseNumber(text.substr(first + 1, second - first - 1), p1) &&
            ParseNumber(text.substr(second + 1), p2))
            layer = {text.substr(0, first), p1, p2};
    }
    if (layer.Name.empty()) throw EHostUsage("--layer wants a name");
    if (layer.Name.size() > 256)
        throw EHostUsage("--layer: a layer name holds at most 256 characters");
    return layer;
}

}  // namespace

std::optional<int> ReadCommandLine(int argc, char** argv, const std::string& program,
                                   bool takesPlugin, THostOptions& options) {
    try {
        options = ParseHostOptions(std::vector<std::string>(argv + 1, argv + argc), takesPlugin);
    } catch (const EHostUsage& e) {
        std::cerr << program << ": " << e.what() << "\n" << HostUsage(program, takesPlugin);
        return 2;
    }
    if (options.Help) {
        std::cout << HostUsage(program, takesPlugin);
        return 0;
    }
    if (options.Version) {
        std::cout << program << " " << ORV_VERSION << "\n";
        return 0;
    }
    return std::nullopt;
}

THostOptions ParseHostOptions(const std::vector<std::string>& args, bool takesPlugin) {
    THostOptions options;
    std::vector<TLayerOption> layers;
    bool noLayers = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        auto value = [&]() -> const std::string& {
            if (i + 1 >= args.size()) throw EHostUsage(arg + " wants a value");
            return args[++i];
        };
        if (arg == "--help" || arg == "-h") {
            options.Help = true;
        } else if (arg == "--version") {
            options.Version = true;
        } else if (arg == "--plugin" && takesPlugin) {
            options.Plugin = value();
        } else if (arg == "--landscape") {
            ParseLandscape(value(), options);
        } else if (arg == "--layer") {
            layers.push_back(ParseLayer(value()));
        } else if (arg == "--layers") {
            if (value() != "0") throw EHostUsage("--layers takes only 0 (no terrain layer)");
            noLayers = true;
        } else if (arg == "--script") {
            options.ScriptPath = value();
        } else if (arg == "--log") {
            options.LogPath = value();
        } else if (arg == "--svg") {
            options.SvgPath = value();
        } else if (arg == "--count") {
            options.CountOnly = true;
        } else if (arg == "--fpu-traps") {
            options.FpuTraps = true;
        } else if (arg == "--workers" && !takesPlugin) {
            double workers = 0;
            const std::string& text = value();
            if (!ParseNumber(text, workers) || workers != std::floor(workers) || workers < 0 ||
                workers > 16)
                throw EHostUsage("--workers wants a number of threads from 0 to 16: " + text);
            options.Workers = int(workers);
        } else if (arg.size() > 1 && arg[0] == '-') {
            throw EHostUsage("unknown option " + arg);
        } else if (options.ShapeFile.empty()) {
            options.ShapeFile = arg;
        } else {
            throw EHostUsage("only one FILE.shp, got a second: " + arg);
        }
    }
    if (options.Help || options.Version) return options;
    if (noLayers && !layers.empty()) throw EHostUsage("--layers 0 and --layer exclude each other");
    if (noLayers) options.Layers.clear();
    if (!layers.empty()) options.Layers = std::move(layers);
    if (takesPlugin && options.Plugin.empty()) throw EHostUsage("--plugin PATH.dll is required");
    if (options.CountOnly && !options.SvgPath.empty())
        throw EHostUsage("--count keeps no vertices, so there is nothing to draw for --svg");
    return options;
}

std::string HostUsage(const std::string& program, bool takesPlugin) {
    return "usage: " + program + (takesPlugin ? " --plugin PATH.dll" : "") +
           " [OPTIONS] [FILE.shp]\n"
           "  --landscape MINX,MINY,MAXX,MAXY   extent the host reports (default 0,0,1000,1000)\n"
           "  --layer NAME[,P1,P2]              one terrain layer, repeatable, in index order\n"
           "                                    (default one layer \"Terrain\" with 0,0)\n"
           "  --layers 0                        no terrain layer\n"
           "  --script FILE                     user actions to run against the dialog\n"
           "  --log FILE                        the call log (- for standard output)\n"
           "  --svg FILE                        picture of what was imported\n"
           "  --count                           count calls only, keep no vertices\n"
           "  --fpu-traps                       run with floating-point exceptions unmasked and\n"
           "                                    check that the plug-in leaves them so\n"
           "  --version                         print the release of the program and stop\n" +
           (takesPlugin
                ? ""
                : "  --workers N                       N worker threads decode ahead on every\n"
                  "                                    file, however small\n") +
           "Without a script, FILE.shp is chosen and imported whole, then the dialog closes.\n";
}

// ---------------------------------------------------------------------------------------------

namespace {

THostDescription DescriptionOf(const THostOptions& options) {
    THostDescription d;
    d.MinX = options.MinX;
    d.MinY = options.MinY;
    d.MaxX = options.MaxX;
    d.MaxY = options.MaxY;
    d.Layers.clear();
    for (const TLayerOption& layer : options.Layers)
        d.Layers.push_back({layer.Name, layer.PointParam1, layer.PointParam2});
    d.CountOnly = options.CountOnly;
    return d;
}

}  // namespace

THostSession::THostSession(const THostOptions& options) : options_(options) {
    std::ostream* out = nullptr;
    if (options.LogPath == "-") {
        out = &std::cout;
    } else if (!options.LogPath.empty()) {
        file_.open(options.LogPath, std::ios::out | std::ios::trunc | std::ios::binary);
        if (!file_) throw EHostUsage("cannot write the call log " + options.LogPath);
        out = &file_;
    }
    if (out) log_ = std::make_unique<TCallLog>(*out);
    host_ = std::make_unique<TRecordingHost>(DescriptionOf(options));
    if (log_ || options.FpuTraps)
        host_->OnCall = [this](const THostCall& call) {
            if (traps_) traps_->InEntry(call.Entry);
            std::lock_guard<std::mutex> hold(lock_);
            if (log_) log_->HostCall(call);
        };
}

THostSession::~THostSession() { host_->OnCall = nullptr; }

void THostSession::LogDescribePlugin(const std::string& name, int kind) {
    std::lock_guard<std::mutex> hold(lock_);
    if (log_) log_->DescribePlugin(name, kind);
}
void THostSession::LogInitPlugin() {
    std::lock_guard<std::mutex> hold(lock_);
    if (log_) log_->InitPlugin();
}
void THostSession::LogRunPlugin(int result) {
    std::lock_guard<std::mutex> hold(lock_);
    if (log_) log_->RunPlugin(result);
}
void THostSession::LogMessageBox(const std::string& text) {
    std::lock_guard<std::mutex> hold(lock_);
    ++messageBoxes_;
    std::cerr << "MessageBox  " << text << std::endl;
    if (log_) log_->MessageBox(text);
}
void THostSession::LogDialog(const std::vector<TCallLog::TControlState>& controls) {
    std::lock_guard<std::mutex> hold(lock_);
    if (log_) log_->Dialog(controls);
}

void THostSession::PrintSummary(std::ostream& out, int result, const std::string& lastFile,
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

bool THostSession::WriteSvgFile(std::ostream& err) const {
    if (options_.SvgPath.empty()) return true;
    std::ofstream out(options_.SvgPath, std::ios::out | std::ios::trunc | std::ios::binary);
    std::vector<std::string> names;
    for (const TLayerOption& layer : options_.Layers) names.push_back(layer.Name);
    WriteSvg(out, {options_.MinX, options_.MinY, options_.MaxX, options_.MaxY}, host_->Calls(),
             names);
    out.close();
    if (!out) err << "cannot write the picture " << options_.SvgPath << "\n";
    return bool(out);
}

long long IndexedRecordCount(const std::string& shapeFile) {
    if (shapeFile.size() < 3) return -1;
    const std::string base = shapeFile.substr(0, shapeFile.size() - 3);
    for (const char* extension : {"shx", "SHX"}) {
        const std::string path = rtl::ResolveFileNameCase(base + extension);
        if (!rtl::FileExists(path)) continue;
        // The index as the import takes it: one that it would not read counts nothing.
        const shp::TIndexFile index = shp::OpenIndex(path);
        return index.stream ? index.entries : -1;
    }
    return -1;
}

int RunHostProgram(const THostOptions& options, const TPluginExports& exports,
                   TScriptPerformer& performer) {
    std::optional<TScript> script;
    std::string scriptName, lastFile = options.ShapeFile;
    try {
        if (!options.ScriptPath.empty()) {
            script = LoadScript(options.ScriptPath);
            scriptName = options.ScriptPath;
        } else if (!options.ShapeFile.empty()) {
            script = ImportAllScript(options.ShapeFile);
            scriptName = "(import " + options.ShapeFile + ")";
        }
    } catch (const EScriptError& e) {
        std::cerr << e.what() << "\n";
        return 2;
    }
    if (script)
        for (const TScriptStep& step : *script)
            if (step.Kind == TStepKind::Choose) lastFile = step.Text;

    std::unique_ptr<THostSession> session;
    try {
        session = std::make_unique<THostSession>(options);
    } catch (const EHostUsage& e) {
        std::cerr << e.what() << "\n";
        return 1;
    }

    // From here on until the plug-in's last export has returned, a host that unmasks
    // floating-point exceptions; each export is checked to give its environment back.
    std::optional<TFpuTraps> traps;
    if (options.FpuTraps) traps.emplace();
    session->WatchFpuTraps(traps ? &*traps : nullptr);
    auto call = [&](const char* exportName, auto&& run) {
        if (traps) traps->BeforeExport();
        run();
        if (traps) traps->AfterExport(exportName);
    };

    char name[256] = {};
    std::int32_t kind = 0;
    call("DescribePlugin", [&] { exports.DescribePlugin(name, &kind); });
    std::ostream& report = options.LogPath == "-" ? std::cerr : std::cout;
    report << "plug-in     " << name << " (kind " << kind << ")\n";
    session->LogDescribePlugin(name, kind);

    call("InitPlugin", [&] { exports.InitPlugin(&session->Host().Services()); });
    session->LogInitPlugin();

    if (script)
        performer.Start(*script, scriptName, *session);
    else
        performer.StartUnscripted(*session);
    std::int32_t result = 0;
    call("RunPlugin", [&] { result = exports.RunPlugin(); });
    session->WatchFpuTraps(nullptr);
    const std::string fpuProblem = traps ? traps->Problem() : std::string();
    traps.reset();
    session->LogRunPlugin(result);
    TScriptOutcome outcome = performer.Finish();

    // The records come from what the run knows: the index, or else the count of the last
    // import of the file; the main file is never read a second time for them.
    long long records = lastFile.empty() ? -1 : IndexedRecordCount(lastFile);
    if (records < 0) records = outcome.ImportedRecords;
    session->PrintSummary(report, result, lastFile, records, outcome.Timings);
    if (!session->WriteSvgFile(std::cerr)) return 1;
    // A plug-in that gives up must tell the person why; one that says nothing has failed
    // whatever its script did.
    if (result == 0 && session->MessageBoxes() == 0 &&
        (script || performer.AnswersUnscriptedBoxes())) {
        std::cerr << "RunPlugin returned 0 without a message box saying why\n";
        return 5;
    }
    if (outcome.Failed) {
        std::cerr << outcome.Message << "\n";
        return 3;
    }
    if (script && !outcome.Completed) {
        std::cerr << scriptName << ": the script did not run to its end: the dialog never opened\n";
        return 6;
    }
    if (!fpuProblem.empty()) {
        std::cerr << "fpu-traps: " << fpuProblem << "\n";
        return 4;
    }
    return 0;
}
