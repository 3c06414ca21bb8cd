// Import speed into a host that only counts, beside a plain sequential read of the same file:
// 1,000,000 points, and 200,000 polylines of two parts with 50 vertices in all.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "ShapefileBuilder.h"
#include "arcview/Arcview.h"
#include "host/RecordingHost.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/Edit.h"
#include "platform/ui/HeadlessBackend.h"

namespace {

using shptest::TBytes;

std::string Folder() {
    static const std::string folder = [] {
        auto dir = std::filesystem::temp_directory_path() / "orv_bench_import";
        std::filesystem::create_directories(dir);
        return dir.string() + "/";
    }();
    return folder;
}

// Streams the records out rather than building the file in memory.
void WriteShapefile(const std::string& base, std::int32_t type, long records,
                    const TBytes& content, bool withIndex = false) {
    TBytes header = shptest::TShapefileBuilder(type).Shp();
    std::uint64_t bytes = 100 + std::uint64_t(records) * (8 + content.size());
    shptest::PutBE32(header, 24, std::uint32_t(bytes / 2));
    std::FILE* f = std::fopen((base + "shp").c_str(), "wb");
    std::fwrite(header.data(), 1, header.size(), f);
    TBytes record(8);
    shptest::PutBE32(record, 4, std::uint32_t(content.size() / 2));
    record.insert(record.end(), content.begin(), content.end());
    for (long i = 0; i < records; ++i) {
        shptest::PutBE32(record, 0, std::uint32_t(i + 1));
        std::fwrite(record.data(), 1, record.size(), f);
    }
    std::fclose(f);

    if (withIndex) {
        TBytes index = shptest::TShapefileBuilder(type).Shx({});
        shptest::PutBE32(index, 24, std::uint32_t((100 + 8 * std::uint64_t(records)) / 2));
        f = std::fopen((base + "shx").c_str(), "wb");
        std::fwrite(index.data(), 1, index.size(), f);
        TBytes entry(8);
        shptest::PutBE32(entry, 4, std::uint32_t(content.size() / 2));
        for (long i = 0; i < records; ++i) {
            shptest::PutBE32(entry, 0, std::uint32_t((100 + i * (8 + content.size())) / 2));
            std::fwrite(entry.data(), 1, entry.size(), f);
        }
        std::fclose(f);
    }

    // A table with one record per shape, as a real export has.
    std::string dbf(32, '\0');
    dbf[0] = 0x03;
    for (int i = 0; i < 4; ++i) dbf[4 + i] = char((std::uint32_t(records) >> (8 * i)) & 0xFF);
    dbf[8] = 65;
    dbf[10] = 3;
    std::string field(32, '\0');
    field.replace(0, 2, "ID");
    field[11] = 'C';
    field[16] = 2;
    dbf += field + "\r";
    f = std::fopen((base + "dbf").c_str(), "wb");
    std::fwrite(dbf.data(), 1, dbf.size(), f);
    for (long i = 0; i < records; ++i) std::fwrite(" ab", 1, 3, f);
    std::fputc(0x1A, f);
    std::fclose(f);
}

const std::string& PointFile() {
    static const std::string base = [] {
        std::string b = Folder() + "points.";
        WriteShapefile(b, 1, 1000000, shptest::PointContent(12.5, -3.25));
        return b;
    }();
    return base;
}

// The same points with their index: a contiguous file read through it seeks nowhere.
const std::string& IndexedPointFile() {
    static const std::string base = [] {
        std::string b = Folder() + "indexed.";
        WriteShapefile(b, 1, 1000000, shptest::PointContent(12.5, -3.25), true);
        return b;
    }();
    return base;
}

const std::string& LineFile() {
    static const std::string base = [] {
        std::string b = Folder() + "lines.";
        shptest::TPoints points;
        for (int i = 0; i < 50; ++i) points.push_back({i * 1.5, i * -0.5});
        WriteShapefile(b, 3, 200000, shptest::LineContent({0, 25}, points));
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
    HostGetLayerInfo(0);
    for (auto _ : state) form.ImportSHP(base);
    auto counts = host.GetCounts();
    if (form.ImportCountEdit->Text() != "Completed") state.SkipWithError("import did not complete");
    state.SetItemsProcessed(state.iterations() * records);
    state.SetBytesProcessed(state.iterations() *
                            std::int64_t(std::filesystem::file_size(base + "shp")));
    state.counters["vertices_per_run"] =
        double(counts.Points + counts.Vertices) / double(state.iterations());
}

void ReadPlain(benchmark::State& state, const std::string& base, long records) {
    std::unique_ptr<char[]> buffer(new char[64 * 1024]);
    for (auto _ : state) {
        std::FILE* f = std::fopen((base + "shp").c_str(), "rb");
        std::size_t total = 0, n;
        while ((n = std::fread(buffer.get(), 1, 64 * 1024, f)) > 0) total += n;
        std::fclose(f);
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(state.iterations() * records);
    state.SetBytesProcessed(state.iterations() *
                            std::int64_t(std::filesystem::file_size(base + "shp")));
}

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

BENCHMARK_MAIN();
