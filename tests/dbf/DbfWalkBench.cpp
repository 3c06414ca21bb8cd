// Walking a large table from First to the end and reading one text field per record, against
// reading the same file record by record with stdio in the same run.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "dbf/DBF.h"
#include "tests/dbf/DbfBuilder.h"

namespace {

constexpr int Records = 1'000'000;

dbftest::DbfBuilder Schema() {
    dbftest::DbfBuilder b;
    b.Add({"NAME", 'C', 20}).Add({"POP", 'N', 10, 2}).Add({"BUILT", 'D', 8}).Add({"CAPITAL", 'L', 1})
        .Add({"REGION", 'C', 12}).Add({"AREA", 'F', 12, 4}).Add({"CODE", 'C', 5}).Add({"RANK", 'N', 6});
    return b;
}

// The table is written once per process and removed at exit.
struct BigTable {
    std::string path;
    int recordLength = 0;
    BigTable() {
        path = (std::filesystem::temp_directory_path() / "orv_bench_dbf_walk.dbf").string();
        dbftest::DbfBuilder b = Schema();
        b.RecordCount(Records);
        std::ofstream f(path, std::ios::binary | std::ios::trunc);
        std::string header = b.Bytes();
        f.write(header.data(), std::streamsize(header.size()));
        dbftest::DbfBuilder one = Schema();
        one.Row({"Town", "  12345.50", "20010101", "T", "North", "   1234.5678", "AB1", "    42"});
        std::string rec = one.Bytes().substr(header.size());
        recordLength = int(rec.size());
        for (int i = 0; i < Records; ++i) {
            std::string n = std::to_string(i);
            rec.replace(1, n.size(), n);
            f.write(rec.data(), std::streamsize(rec.size()));
        }
    }
    ~BigTable() { std::filesystem::remove(path); }
};

const BigTable& Table() {
    static BigTable table;
    return table;
}

void BM_DbfWalk(benchmark::State& state) {
    const BigTable& big = Table();
    for (auto _ : state) {
        TDBF t;
        t.SetTableName(big.path);
        t.SetReadOnly(true);
        t.SetActive(true);
        TField& name = t.FieldByName("NAME");
        std::size_t chars = 0;
        for (t.First(); !t.Eof(); t.Next()) chars += name.AsString().size();
        benchmark::DoNotOptimize(chars);
        t.SetActive(false);
    }
    state.SetItemsProcessed(state.iterations() * Records);
}
BENCHMARK(BM_DbfWalk)->Unit(benchmark::kMillisecond);

void BM_FreadRecords(benchmark::State& state) {
    const BigTable& big = Table();
    std::string record(std::size_t(big.recordLength), '\0');
    for (auto _ : state) {
        std::FILE* f = std::fopen(big.path.c_str(), "rb");
        std::size_t bytes = 0;
        while (std::fread(record.data(), 1, record.size(), f) == record.size()) bytes += record.size();
        std::fclose(f);
        benchmark::DoNotOptimize(bytes);
    }
    state.SetItemsProcessed(state.iterations() * Records);
}
BENCHMARK(BM_FreadRecords)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
