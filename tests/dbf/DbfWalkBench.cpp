// Walking a large table from First to the end and reading one text field per record, against
// reading the same file record by record with stdio in the same run; and the value list of a
// column of ten values, made by the listing and by the plain walk that adds every record's
// value text. ORV_BENCH_DBF names a table to leave behind for peers (ten values in NAME, a
// number in POP) instead of removing it.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "arcview/ValueText.h"
#include "dbf/DBF.h"
#include "platform/rtl/StringList.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestFiles.h"

namespace {

constexpr int Records = 1'000'000;

testsupport::TDbfBuilder Schema() {
    testsupport::TDbfBuilder b;
    b.Add({"NAME", 'C', 20})
        .Add({"POP", 'N', 10, 2})
        .Add({"BUILT", 'D', 8})
        .Add({"CAPITAL", 'L', 1})
        .Add({"REGION", 'C', 12})
        .Add({"AREA", 'F', 12, 4})
        .Add({"CODE", 'C', 5})
        .Add({"RANK", 'N', 6});
    return b;
}

// The table is written once per process and removed at exit.
struct BigTable {
    testsupport::TTempFolder folder;
    std::string path = folder.Path("walk.dbf");
    int recordLength = 0;
    BigTable() {
        testsupport::TDbfBuilder b = Schema();
        b.RecordCount(Records);
        std::ofstream f(path, std::ios::binary | std::ios::trunc);
        std::string header = b.Bytes();
        f.write(header.data(), std::streamsize(header.size()));
        testsupport::TDbfBuilder one = Schema();
        one.Row({"Town", "  12345.50", "20010101", "T", "North", "   1234.5678", "AB1", "    42"});
        std::string rec = one.Bytes().substr(header.size());
        recordLength = int(rec.size());
        for (int i = 0; i < Records; ++i) {
            std::string n = std::to_string(i);
            rec.replace(1, n.size(), n);
            f.write(rec.data(), std::streamsize(rec.size()));
        }
    }
};

const BigTable& Table() {
    static BigTable table;
    return table;
}

// A text column of ten values and a number column.
struct ValuesTable {
    testsupport::TTempFolder folder;
    std::string path;
    ValuesTable() {
        const char* named = std::getenv("ORV_BENCH_DBF");
        path = named && *named ? std::string(named) : folder.Path("values.dbf");
        testsupport::TDbfBuilder b;
        b.Add({"NAME", 'C', 16}).Add({"POP", 'N', 10, 2}).RecordCount(Records);
        std::ofstream f(path, std::ios::binary | std::ios::trunc);
        std::string header = b.Bytes();
        f.write(header.data(), std::streamsize(header.size()));
        std::string out;
        for (int i = 0; i < Records; ++i) {
            std::string name = "value " + std::to_string((i * 7) % 10);
            std::string pop = std::to_string(i % 100000) + ".25";
            out += ' ' + name + std::string(16 - name.size(), ' ');
            out += std::string(10 - pop.size(), ' ') + pop;
            if (out.size() > (1 << 20)) {
                f.write(out.data(), std::streamsize(out.size()));
                out.clear();
            }
        }
        f.write(out.data(), std::streamsize(out.size()));
    }
};

const ValuesTable& Values() {
    static ValuesTable table;
    return table;
}

template <class List>
void ListValues(benchmark::State& state, List list) {
    const ValuesTable& big = Values();
    for (auto _ : state) {
        TDBF t;
        t.SetTableName(big.path);
        t.SetActive(true);
        TStringList values;
        list(t, values);
        if (values.Count() != 10) state.SkipWithError("not ten values");
        t.SetActive(false);
    }
    state.SetItemsProcessed(state.iterations() * Records);
}

void BM_ListColumnValues(benchmark::State& state) {
    ListValues(state, [](TDBF& t, TStringList& values) { ListColumnValues(t, "NAME", values); });
}
BENCHMARK(BM_ListColumnValues)->Unit(benchmark::kMillisecond);

void BM_ListByValueText(benchmark::State& state) {
    ListValues(state, [](TDBF& t, TStringList& values) {
        for (t.First(); !t.Eof(); t.Next()) values.Add(ValueText(t, "NAME"));
    });
}
BENCHMARK(BM_ListByValueText)->Unit(benchmark::kMillisecond);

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
        while (std::fread(record.data(), 1, record.size(), f) == record.size())
            bytes += record.size();
        std::fclose(f);
        benchmark::DoNotOptimize(bytes);
    }
    state.SetItemsProcessed(state.iterations() * Records);
}
BENCHMARK(BM_FreadRecords)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
