#include "host/HostProgram.h"

#include <iostream>
#include <memory>
#include <optional>

#include "shapefile/IndexPlan.h"
#include "platform/rtl/FileStream.h"

long long IndexedRecordCount(const std::string& shapeFile) {
    if (shapeFile.size() < 3) return -1;
    const std::string base = shapeFile.substr(0, shapeFile.size() - 3);
    for (const char* extension : {"shx", "SHX"}) {
        const std::string path = rtl::ResolveFileNameCase(base + extension);
        if (!rtl::FileExists(path)) continue;
        // The index as the import takes it: one that it would not read counts nothing.
        const shp::TIndexFile index = shp::OpenIndex(path);
        return index.Stream ? index.Entries : -1;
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

    std::unique_ptr<TRecordedRun> recorded;
    try {
        recorded = std::make_unique<TRecordedRun>(options);
    } catch (const EHostUsage& e) {
        std::cerr << e.what() << "\n";
        return 1;
    }

    // From here on until the plug-in's last export has returned, a host that unmasks
    // floating-point exceptions, or whose entries do; each export is checked to give its
    // environment back, and each entry to find the documented one.
    std::optional<TFpuTraps> traps;
    if (options.FpuTraps || options.FpuEntries)
        traps.emplace((options.FpuTraps ? TFpuTraps::kAtExports : 0u) |
                      (options.FpuEntries ? TFpuTraps::kInEntries : 0u));
    recorded->WatchFpuTraps(traps ? &*traps : nullptr);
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
    recorded->LogDescribePlugin(name, kind);

    call("InitPlugin", [&] { exports.InitPlugin(&recorded->Host().Services()); });
    recorded->LogInitPlugin();

    if (script)
        performer.Start(*script, scriptName, *recorded);
    else
        performer.StartUnscripted(*recorded);
    std::int32_t result = 0;
    call("RunPlugin", [&] { result = exports.RunPlugin(); });
    recorded->WatchFpuTraps(nullptr);
    const std::string fpuProblem = traps ? traps->Problem() : std::string();
    traps.reset();
    recorded->LogRunPlugin(result);
    TScriptOutcome outcome = performer.Finish();

    // The records come from what the run knows: the index, or else the count of the last
    // import of the file; the main file is never read a second time for them.
    long long records = lastFile.empty() ? -1 : IndexedRecordCount(lastFile);
    if (records < 0) records = outcome.ImportedRecords;
    recorded->PrintSummary(report, result, lastFile, records, outcome.Timings);
    if (!recorded->WriteSvgFile(std::cerr)) return 1;
    // A plug-in that gives up must tell the person why; one that says nothing has failed
    // whatever its script did.
    if (result == 0 && recorded->MessageBoxes() == 0 &&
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
