// Import speed into a host that only counts, beside a plain sequential read of the same file:
// 1,000,000 points, and 200,000 polylines of two parts with 50 vertices in all.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "arcview/Arcview.h"
#include "host/RecordingHost.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/Edit.h"
#include "platform/ui/HeadlessBackend.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestFiles.h"

namespace {

using namespace testsupport;

// The files are written once per process and removed with it.
std::string Folder() {
    static const TTempFolder folder;
    return folder.Path("");
}

// The file is written at the first call, which a benchmark makes before its timed loop. The base
// keeps its trailing dot, because the extension is appended to it directly.
const std::string& PointFile() {
    static const std::string base = [] {
        std::string b = Folder() + "points.";
        WriteRepeatedShapefile(b, TShapeType::Point, 1000000, PointContent(12.5, -3.25));
        return b;
    }();
    return base;
}

// The same points with their index: a contiguous file read through it seeks nowhere.
const std::string& IndexedPointFile() {
    static const std::string base = [] {
        std::string b = Folder() + "indexed.";
        WriteRepeatedShapefile(b, TShapeType::Point, 1000000, PointContent(12.5, -3.25), true);
        return b;
    }();
    return base;
}

const std::string& LineFile() {
    static const std::string base = [] {
        std::string b = Folder() + "lines.";
        TPoints points;
        // Part starts 0 and 25 split the 50 points evenly. A record's content is 44 + 2 * 4 + 50 *
        // 16 = 852 bytes, 860 with its header, so the file comes to about 172 MB.
        for (int i = 0; i < 50; ++i) points.push_back({i * 1.5, i * -0.5});
        WriteRepeatedShapefile(b, TShapeType::PolyLine, 200000, LineContent({0, 25}, points));
        return b;
    }();
    return base;
}

void RunImport(benchmark::State& state, const std::string& base, long records) {
    THeadlessBackend::Install().Reset();
    THostDescription description;
    description.CountOnly = true;
    TRecordingHost host(description);
    InitHostServices(host.Services());
    TFArcview form;
    form.TerrainCombo->SetItems({"Terrain"});
    form.TerrainCombo->SetItemIndex(0);
    form.SelectColCombo->SetItemIndex(0);
    // Only this loop is timed; the form and the host are set up once outside it.
    for (auto _ : state) form.ImportIntoChosenLayer(base);
    auto counts = host.GetCounts();
    // The text is that of the last run. A refused import would otherwise pass for a very fast one.
    if (form.ImportCountEdit->Text() != "Completed") state.SkipWithError("import did not complete");
    state.SetItemsProcessed(state.iterations() * records);
    state.SetBytesProcessed(state.iterations() *
                            std::int64_t(std::filesystem::file_size(base + "shp")));
    // The host's counts add up over all iterations, hence the division: the point files should
    // give 1,000,000 and the line file 200,000 * 50 = 10,000,000.
    state.counters["vertices_per_run"] =
        double(counts.Points + counts.Vertices) / double(state.iterations());
}

// The yardstick for the import's speed: it reads every byte and decodes none. Opening and closing
// the file belong to each timed pass, allocating the buffer does not.
void ReadPlain(benchmark::State& state, const std::string& base, long records) {
    std::unique_ptr<char[]> buffer(new char[64 * 1024]);
    for (auto _ : state) {
        std::FILE* f = std::fopen((base + "shp").c_str(), "rb");
        std::size_t total = 0, n;
        while ((n = std::fread(buffer.get(), 1, 64 * 1024, f)) > 0) total += n;
        std::fclose(f);
        // Counts as a use of the total, so the compiler cannot drop it as unused.
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(state.iterations() * records);
    state.SetBytesProcessed(state.iterations() *
                            std::int64_t(std::filesystem::file_size(base + "shp")));
}

// The record count must match the one the file was written with. It feeds only the
// items-per-second figure, so a mismatch would go unnoticed.
void BM_ImportPoints(benchmark::State& state) { RunImport(state, PointFile(), 1000000); }
void BM_ImportPointsIndexed(benchmark::State& state) {
    RunImport(state, IndexedPointFile(), 1000000);
}
void BM_ReadPoints(benchmark::State& state) { ReadPlain(state, PointFile(), 1000000); }
void BM_ImportLines(benchmark::State& state) { RunImport(state, LineFile(), 200000); }
void BM_ReadLines(benchmark::State& state) { ReadPlain(state, LineFile(), 200000); }

BENCHMARK(BM_ImportPoints)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportPointsIndexed)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadPoints)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportLines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadLines)->Unit(benchmark::kMillisecond);

}  // namespace

// Defines main, so it stands outside the unnamed namespace.
BENCHMARK_MAIN();
