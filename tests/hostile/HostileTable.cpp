// The hostile-files table: each row is a shapefile set broken or unusual in one named way,
// made from a valid set by patching one field at a known offset (or by putting something that
// is no file in place of one), with what the person sees (message boxes, the count shown, the
// lists) and what reaches the host (every AddPoint, AddLine and AddPolygon with its vertices).
// Both hosts run every row from one script each; the end-to-end runner hands their logs to
// `check`, which wants each host to give the row's outcome, both to give the same lines, and
// every file of the row to be byte for byte as it was made.
//   hostile-table make FOLDER             every row's files and the scripts hostile-1..4.script
//   hostile-table check NATIVE NATIVE_FOLDER WIN WIN_FOLDER
//                                         reads NATIVE-1.log.. and WIN-1.log.. and compares
//                                         each host's files with what make wrote; one line per
//                                         row, then "hostile: N passed, N failed"
#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <limits>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/HandlerFailures.h"
#include "tests/support/TestFiles.h"
#include "tools/ShapeWriter.h"

namespace {

using namespace sample;
using namespace testsupport::layout;
using testsupport::DbfCellOffset;
using testsupport::DbfDescriptorOffset;
using testsupport::DbfHeaderLength;
using testsupport::DbfRecordOffset;
using testsupport::IndexEntryOffset;
using testsupport::InsertZeros;
using testsupport::kImportFailed;
using testsupport::kListingFailed;
using testsupport::kProbeFailed;
using testsupport::PartVertexOffset;
using testsupport::PutText;
using testsupport::ReadFile;
using testsupport::WithForgedHeads;
using testsupport::WithRecordNumbers;
using TBytes = std::vector<std::uint8_t>;
using TList = std::optional<std::vector<std::string>>;

// ---------------------------------------------------------------------------------------------
// The valid sets every row starts from; where their fields lie is the tests' writer's to say
// (tests/support/TestFiles.h).

const TDbfTable& PointTable() {
    static const TDbfTable table{
        {{"NAME", 'C', 8}, {"VAL", 'N', 5}, {"DAY", 'D', 8}, {"OK", 'L', 1}},
        {{false, {"alpha", "1", "20200101", "T"}},
         {false, {"beta", "2", "20200202", "F"}},
         {false, {"gamma", "3", "20200303", "T"}}}};
    return table;
}
// What lies under a file's name: the file, or something a stream must not open.
enum class TKind { File, Fifo, Folder, Device };

struct TSet {
    TBytes Shp, Shx, Dbf;
    bool HasShx = true, HasDbf = true;
    std::string ShpExt = "shp", ShxExt = "shx", DbfExt = "dbf";
    TKind ShpKind = TKind::File, ShxKind = TKind::File, DbfKind = TKind::File;
};

// Three points, (1,2) (3,4) (5,6), with a table of one text, number, date and logical column.
TSet Points() {
    TShapeFile file{TShapeType::Point, {{{{{1, 2}}}}, {{{{3, 4}}}}, {{{{5, 6}}}}}};
    return {ShpBytes(file), ShxBytes(file), DbfBytes(PointTable())};
}

// A polyline of one part and one of two parts (points 0 and 1, then 2 to 4).
TSet Lines() {
    TShapeFile file{
        TShapeType::PolyLine,
        {{{{{0, 0}, {1, 1}, {2, 2}}}}, {{{{10, 10}, {11, 11}}, {{12, 12}, {13, 13}, {14, 14}}}}}};
    TDbfTable table{{{"NAME", 'C', 8}}, {{false, {"alpha"}}, {false, {"beta"}}}};
    return {ShpBytes(file), ShxBytes(file), DbfBytes(table)};
}

std::size_t Record(const TSet& set, std::size_t i) { return ShpRecordOffset(set.Shp, i); }
// Vertex k of a polyline record with numParts parts.
std::size_t Vertex(const TSet& set, std::size_t record, std::size_t numParts, std::size_t k) {
    return PartVertexOffset(Record(set, record), numParts, k);
}

// ---------------------------------------------------------------------------------------------
// The table.

const std::string kAllPoints = "P1,2 P3,4 P5,6";
const std::string kAllLines = "L[[0,0],[1,1],[2,2]] L[[10,10],[11,11]] L[[12,12],[13,13],[14,14]]";
const std::string kByName = "column NAME\nvalue gamma\nimport";  // the third row's value
const std::vector<std::string> kNames{"alpha", "beta", "gamma"};
const std::vector<std::string> kColumns{"Select All", "NAME", "VAL", "DAY", "OK"};
const std::string kE0115 = "E0115 File is not an ArcView SHP file - Invalid magic number";
const std::string kE0116 = "E0116 ArcView SHP file does not contain points or polygons";
const std::string kE0117 = "E0117 Error opening ArcView dbf file";

struct TRow {
    std::string Name;
    std::function<TSet()> Make;  // the valid set with its one damage
    std::string Steps;           // after choosing the row's .shp; a dump follows
    // What the person sees and what arrives, in a run that starts from a good file chosen.
    std::vector<std::string> Messages;
    std::string Count;    // ImportCountEdit
    std::string Arrives;  // "P<x>,<y>" per point, "L<vertices>"/"G<vertices>" per part, in order
    TList Columns = std::nullopt, Values = std::nullopt;  // the lists, where the row is about them
};

// The valid sets with one damage each, made when the row's files are written.
std::function<TSet()> DamagedPoints(std::function<void(TSet&)> damage) {
    return [damage] {
        TSet s = Points();
        damage(s);
        return s;
    };
}
std::function<TSet()> DamagedLines(std::function<void(TSet&)> damage) {
    return [damage] {
        TSet s = Lines();
        damage(s);
        return s;
    };
}
// The points with one file replaced by something that is no file.
std::function<TSet()> NotAFile(TKind TSet::*which, TKind kind) {
    return DamagedPoints([which, kind](TSet& s) { s.*which = kind; });
}

// The main file: its records' lengths, counts, coordinates and types, its header, what lies
// under its name, and the walk without an index after records rewritten or lengths that lie.
std::vector<TRow> MainFileRows() {
    const auto points = &DamagedPoints;
    const auto lines = &DamagedLines;
    const auto special = &NotAFile;
    const std::vector<std::string> kNotOpened{kProbeFailed, kImportFailed};
    const double kNaN = std::numeric_limits<double>::quiet_NaN();
    const double kInf = std::numeric_limits<double>::infinity();
    const std::string kLine1 = "L[[10,10],[11,11]] L[[12,12],[13,13],[14,14]]";
    // The points without their index, record r's Content Length set to `words`.
    auto unindexed = [&](std::size_t r, std::int32_t words) {
        return points([=](TSet& s) {
            s.HasShx = false;
            PatchI32BE(s.Shp, Record(s, r) + kContentLengthAt, words);
        });
    };
    // The points numbered 1, 3, 2 in file order, as an edit in place that wrote record 2 again
    // at the end of the file leaves them.
    auto rewrittenAtEnd = [](std::function<void(TSet&)> index) {
        return [index] {
            TSet s = Points();
            s.Shp = WithRecordNumbers(s.Shp, {1, 3, 2});
            index(s);
            return s;
        };
    };
    // Six polylines of one part each, the first with a Content Length that lies and, after its
    // content, a stale head of record 2 or forged heads of record 2 that lead nowhere.
    auto sixLines = [](std::size_t forged, bool stale) {
        return [=] {
            TShapeFile file{TShapeType::PolyLine, {}};
            TDbfTable table{{{"NAME", 'C', 8}}, {}};
            for (int k = 1; k <= 6; ++k) {
                file.Shapes.push_back({{{{double(k), 0}, {double(k), 1}}}});
                table.Rows.push_back({false, {"line" + std::to_string(k)}});
            }
            TSet s{WithForgedHeads(ShpBytes(file), forged, stale), {}, DbfBytes(table)};
            s.HasShx = false;
            return s;
        };
    };
    const std::string kFiveLines =
        "L[[2,0],[2,1]] L[[3,0],[3,1]] L[[4,0],[4,1]] L[[5,0],[5,1]] L[[6,0],[6,1]]";
    return {
        // Main files read without an index: the walk follows the Content Lengths, and where
        // one leads to no record head the next record is looked for, so a lying length costs
        // its own record at most: in the first, a middle and the last record.
        {"shp-content-odd", unindexed(0, 11), "import", {}, "Completed", kAllPoints},
        {"shp-content-past-next", unindexed(0, 24), "import", {}, "Completed", kAllPoints},
        {"shp-content-negative", unindexed(1, -1), "import", {}, "Completed", "P1,2 P5,6"},
        {"shp-content-zero", unindexed(1, 0), "import", {}, "Completed", "P1,2 P5,6"},
        {"shp-content-huge", unindexed(1, 0x7FFFFFFF), "import", {}, "Completed", "P1,2 P5,6"},
        {"shp-content-beyond-end", unindexed(2, 11), "import", {}, "Completed", "P1,2 P3,4"},
        {"shp-content-short-last", unindexed(2, 2), "import", {}, "Completed", "P1,2 P3,4"},
        // Read through the index, a record whose header contradicts its entry sends nothing.
        {"shp-content-against-index",
         points([](TSet& s) { PatchI32BE(s.Shp, Record(s, 1) + kContentLengthAt, 9); }),
         "import",
         {},
         "Completed",
         "P1,2 P5,6"},
        // Counts that do not fit their record: that record sends nothing.
        {"shp-numparts-negative",
         lines([](TSet& s) { PatchI32LE(s.Shp, Record(s, 0) + kNumPartsAt, -1); }),
         "import",
         {},
         "Completed",
         kLine1},
        {"shp-numparts-huge",
         lines([](TSet& s) { PatchI32LE(s.Shp, Record(s, 0) + kNumPartsAt, 0x7FFFFFFF); }),
         "import",
         {},
         "Completed",
         kLine1},
        {"shp-numpoints-negative",
         lines([](TSet& s) { PatchI32LE(s.Shp, Record(s, 1) + kNumPointsAt, -1); }),
         "import",
         {},
         "Completed",
         "L[[0,0],[1,1],[2,2]]"},
        {"shp-numpoints-huge",
         lines([](TSet& s) { PatchI32LE(s.Shp, Record(s, 1) + kNumPointsAt, 0x7FFFFFFF); }),
         "import",
         {},
         "Completed",
         "L[[0,0],[1,1],[2,2]]"},
        // Starts 2, 0: a start counts only above the one before, so points 0 and 1 belong to
        // no part and one part of three remains.
        {"shp-part-starts-out-of-order",
         lines([](TSet& s) {
             PatchI32LE(s.Shp, Record(s, 1) + kPartStartsAt, 2);
             PatchI32LE(s.Shp, Record(s, 1) + kPartStartsAt + 4, 0);
         }),
         "import",
         {},
         "Completed",
         "L[[0,0],[1,1],[2,2]] L[[12,12],[13,13],[14,14]]"},
        // A point the host cannot hold as float32 is left out; such a vertex arrives as 0.
        {"shp-point-x-nan",
         points([=](TSet& s) { PatchF64LE(s.Shp, Record(s, 1) + kPointXAt, kNaN); }),
         "import",
         {},
         "Completed",
         "P1,2 P5,6"},
        {"shp-point-y-huge",
         points([](TSet& s) { PatchF64LE(s.Shp, Record(s, 2) + kPointYAt, 1e39); }),
         "import",
         {},
         "Completed",
         "P1,2 P3,4"},
        {"shp-vertex-infinite",
         lines([=](TSet& s) { PatchF64LE(s.Shp, Vertex(s, 0, 1, 1), kInf); }),
         "import",
         {},
         "Completed",
         "L[[0,0],[0,1],[2,2]] " + kLine1},
        {"shp-vertex-nan",
         lines([=](TSet& s) { PatchF64LE(s.Shp, Vertex(s, 0, 1, 1), kNaN); }),
         "import",
         {},
         "Completed",
         "L[[0,0],[0,1],[2,2]] " + kLine1},
        {"shp-vertex-huge",
         lines([](TSet& s) { PatchF64LE(s.Shp, Vertex(s, 1, 2, 3) + 8, -1e39); }),
         "import",
         {},
         "Completed",
         "L[[0,0],[1,1],[2,2]] L[[10,10],[11,11]] L[[12,12],[13,0],[14,14]]"},
        // A record of another type than the file's sends nothing.
        {"shp-record-type-polyline-in-points",
         points([](TSet& s) {
             PatchI32LE(s.Shp, Record(s, 1) + kOwnTypeAt, std::int32_t(TShapeType::PolyLine));
         }),
         "import",
         {},
         "Completed",
         "P1,2 P5,6"},
        {"shp-record-type-polygon-in-lines",
         lines([](TSet& s) {
             PatchI32LE(s.Shp, Record(s, 0) + kOwnTypeAt, std::int32_t(TShapeType::Polygon));
         }),
         "import",
         {},
         "Completed",
         kLine1},
        // Bounds are only shown: NaN, and a denormal, which the edit fields compute with.
        {"shp-bounds-nan",
         points([=](TSet& s) {
             PatchF64LE(s.Shp, kMinXAt, kNaN);
             PatchF64LE(s.Shp, kMinXAt + 24, kNaN);  // MaxY
         }),
         "import",
         {},
         "Completed",
         kAllPoints},
        {"shp-bounds-denormal",
         points([](TSet& s) {
             PatchF64LE(s.Shp, kMinXAt + 8, std::numeric_limits<double>::denorm_min());  // MinY
         }),
         "import",
         {},
         "Completed",
         kAllPoints},
        // The probe refuses these; Import stays usable, and the import reads a type it does not
        // know as records of nothing.
        {"shp-header-type-multipoint",
         points([](TSet& s) {
             PatchI32LE(s.Shp, kShapeTypeAt, std::int32_t(testsupport::kMultiPoint));
         }),
         "import",
         {kE0116},
         "Completed",
         ""},
        {"shp-file-code",
         points([](TSet& s) { PatchI32BE(s.Shp, kFileCodeAt, 9995); }),
         "import",
         {kE0115, kE0115},
         "",
         ""},
        // Not a file: a FIFO would wait for a writer and a device never end. Each is told at
        // once as a main file that cannot be read, by the probe's and the import's failure.
        {"shp-fifo", special(&TSet::ShpKind, TKind::Fifo), "import", kNotOpened, "", ""},
        {"shp-device", special(&TSet::ShpKind, TKind::Device), "import", kNotOpened, "", ""},
        // The walk without an index over files whose lengths chain while their numbers do not,
        // and over bytes inside a lying record that look like the next record's head.
        {"shp-rewritten-at-end-no-index",
         rewrittenAtEnd([](TSet& s) { s.HasShx = false; }),
         "import",
         {},
         "Completed",
         kAllPoints},
        {"shp-rewritten-at-end-index-file-code",
         rewrittenAtEnd([](TSet& s) { PatchI32BE(s.Shx, kFileCodeAt, 9995); }),
         "import",
         {},
         "Completed",
         kAllPoints},
        // The stale head reaches the end of the file; the real record 2 leads on to record 3.
        {"shp-stale-head-in-lying-record",
         sixLines(0, true),
         "import",
         {},
         "Completed",
         kFiveLines},
        {"shp-million-forged-heads-in-lying-record",
         sixLines(1000000, false),
         "import",
         {},
         "Completed",
         kFiveLines},
    };
}

// The index, and what lies under its name.
std::vector<TRow> IndexRows() {
    const auto points = &DamagedPoints;
    const auto special = &NotAFile;
    return {
        // The index: an entry that points outside the records, or at bytes whose header does
        // not repeat its Content Length, sends nothing and the next entry is still read.
        {"shx-offset-beyond-end",
         points([](TSet& s) { PatchI32BE(s.Shx, IndexEntryOffset(1), 0x00100000); }),
         "import",
         {},
         "Completed",
         "P1,2 P5,6"},
        {"shx-offset-into-header",
         points([](TSet& s) { PatchI32BE(s.Shx, IndexEntryOffset(1), 10); }),
         "import",
         {},
         "Completed",
         "P1,2 P5,6"},
        {"shx-offset-negative",
         points([](TSet& s) { PatchI32BE(s.Shx, IndexEntryOffset(1), -1); }),
         "import",
         {},
         "Completed",
         "P1,2 P5,6"},
        {"shx-offset-overlapping",
         points([](TSet& s) { PatchI32BE(s.Shx, IndexEntryOffset(1), 50 + 2); }),
         "import",
         {},
         "Completed",
         "P1,2 P5,6"},
        {"shx-all-to-one-record",
         points([](TSet& s) {
             PatchI32BE(s.Shx, IndexEntryOffset(1), 50);
             PatchI32BE(s.Shx, IndexEntryOffset(2), 50);
         }),
         "import",
         {},
         "Completed",
         "P1,2 P1,2 P1,2"},
        // The index decides which records there are.
        {"shx-too-few-entries",
         points([](TSet& s) { s.Shx.resize(IndexEntryOffset(2)); }),
         "import",
         {},
         "Completed",
         "P1,2 P3,4"},
        {"shx-too-many-entries",
         points([](TSet& s) { s.Shx.resize(IndexEntryOffset(4)); }),
         "import",
         {},
         "Completed",
         kAllPoints},
        // An index that is not one is not used: the main file is walked instead.
        {"shx-file-code",
         points([](TSet& s) {
             PatchI32BE(s.Shx, kFileCodeAt, 9995);
             PatchI32BE(s.Shx, IndexEntryOffset(1), -1);
         }),
         "import",
         {},
         "Completed",
         kAllPoints},
        // Not a file: an index that cannot be read is not used.
        {"shx-fifo", special(&TSet::ShxKind, TKind::Fifo), "import", {}, "Completed", kAllPoints},
        {"shx-folder",
         special(&TSet::ShxKind, TKind::Folder),
         "import",
         {},
         "Completed",
         kAllPoints},
        {"shx-device",
         special(&TSet::ShxKind, TKind::Device),
         "import",
         {},
         "Completed",
         kAllPoints},
    };
}

// The table: its header, record length and count, its rows' values, its width, and what lies
// under its name.
std::vector<TRow> TableFileRows() {
    const auto points = &DamagedPoints;
    const auto special = &NotAFile;
    // The points' table with its header made longer by `extra` bytes after the descriptors,
    // the header length saying so: padding, a backlink, or a byte too many.
    auto longerTableHeader = [&](std::uint16_t extra) {
        return points([extra](TSet& s) {
            const std::size_t header = DbfHeaderLength(s.Dbf);
            InsertZeros(s.Dbf, header, extra);
            PatchU16LE(s.Dbf, kDbfHeaderLengthAt, std::uint16_t(header + extra));
        });
    };
    // The points with a table of `fields` columns F1, F2, ..., the last holding the names:
    // more than 1022 fields need a header longer than a signed 16-bit length can say.
    auto wide = [&](int fields, int width) {
        return points([fields, width](TSet& s) {
            TDbfTable table;
            for (int i = 1; i <= fields; ++i)
                table.Columns.push_back({"F" + std::to_string(i), 'C', width});
            for (const std::string& name : kNames) {
                table.Rows.push_back({false, std::vector<std::string>(std::size_t(fields), "x")});
                table.Rows.back().Cells.back() = name;
            }
            s.Dbf = DbfBytes(table);
        });
    };
    auto wideColumns = [](int fields) {
        std::vector<std::string> columns{"Select All"};
        for (int i = 1; i <= fields; ++i) columns.push_back("F" + std::to_string(i));
        return columns;
    };
    auto notATable = [&](const char* name, TKind kind) {
        return TRow{name, special(&TSet::DbfKind, kind), "import", {kE0117, kE0117}, "",
                    "",   std::vector<std::string>{}};
    };
    return {
        // Tables. The third shape meets the third row: "gamma" imports (5,6) alone.
        {"dbf-header-length-below-32",
         points([](TSet& s) { PatchU16LE(s.Dbf, kDbfHeaderLengthAt, 20); }),
         "import",
         {},
         "Completed",
         kAllPoints,
         std::vector<std::string>{"Select All"}},
        {"dbf-header-padded",
         longerTableHeader(32),
         kByName,
         {},
         "Completed",
         "P5,6",
         kColumns,
         kNames},
        {"dbf-header-backlink",
         longerTableHeader(263),
         kByName,
         {},
         "Completed",
         "P5,6",
         kColumns,
         kNames},
        {"dbf-header-one-extra-byte",
         longerTableHeader(1),
         // read one byte early, the numbers would take the blank before them and be none
         "column VAL\nvalue 3\nimport",
         {},
         "Completed",
         "P5,6",
         kColumns,
         std::vector<std::string>{"1", "2", "3"}},
        // The header's record length is not what records are read by.
        {"dbf-record-length-0",
         points([](TSet& s) { PatchU16LE(s.Dbf, kDbfRecordLengthAt, 0); }),
         kByName,
         {},
         "Completed",
         "P5,6",
         kColumns,
         kNames},
        {"dbf-record-length-1",
         points([](TSet& s) { PatchU16LE(s.Dbf, kDbfRecordLengthAt, 1); }),
         kByName,
         {},
         "Completed",
         "P5,6",
         kColumns,
         kNames},
        {"dbf-record-length-65535",
         points([](TSet& s) { PatchU16LE(s.Dbf, kDbfRecordLengthAt, 65535); }),
         kByName,
         {},
         "Completed",
         "P5,6",
         kColumns,
         kNames},
        // Record counts: a huge one lists what the file holds (its end-of-file byte taken off,
        // so it holds exactly three); none or a negative one lists nothing, and every shape
        // then has the empty value that the empty choice asks for.
        {"dbf-count-huge",
         points([](TSet& s) { PatchI32LE(s.Dbf, kDbfRecordCountAt, 0x7FFFFFFF); }),
         kByName,
         {},
         "Completed",
         "P5,6",
         kColumns,
         kNames},
        {"dbf-count-negative",
         points([](TSet& s) { PatchI32LE(s.Dbf, kDbfRecordCountAt, -1); }),
         "column NAME\nimport",
         {},
         "Completed",
         kAllPoints,
         kColumns,
         std::vector<std::string>{}},
        {"dbf-count-zero",
         points([](TSet& s) { PatchI32LE(s.Dbf, kDbfRecordCountAt, 0); }),
         "column NAME\nimport",
         {},
         "Completed",
         kAllPoints,
         kColumns,
         std::vector<std::string>{}},
        // Two rows for three shapes: the third shape has no row, so no value.
        {"dbf-count-below-shapes",
         points([](TSet& s) { PatchI32LE(s.Dbf, kDbfRecordCountAt, 2); }),
         "column NAME\nvalue beta\nimport",
         {},
         "Completed",
         "P3,4",
         kColumns,
         std::vector<std::string>{"alpha", "beta"}},
        // Cut inside the last record after its name: the rest reads as blanks.
        {"dbf-short-table",
         points([](TSet& s) { s.Dbf.resize(DbfCellOffset(s.Dbf, 2, "VAL")); }),
         kByName,
         {},
         "Completed",
         "P5,6",
         kColumns,
         kNames},
        {"dbf-missing",
         points([](TSet& s) { s.HasDbf = false; }),
         "import",
         {kE0117, kE0117},
         "",
         "",
         std::vector<std::string>{}},
        {"dbf-unknown-field-type",
         points([](TSet& s) { s.Dbf.at(DbfDescriptorOffset(1) + kDbfTypeAt) = 'M'; }),
         "import",
         {kE0117, kE0117},
         "",
         "",
         std::vector<std::string>{}},
        {"dbf-no-terminator",
         points([](TSet& s) { s.Dbf.at(DbfHeaderLength(s.Dbf) - 1) = ' '; }),
         kByName,
         {},
         "Completed",
         "P5,6",
         kColumns,
         kNames},
        // A number or logical that is none reads as no value, listed as the empty entry; a
        // date that is none cannot be shown, so listing or comparing it fails.
        {"dbf-garbage-number",
         points([](TSet& s) { PutText(s.Dbf, DbfCellOffset(s.Dbf, 1, "VAL"), "x!?-."); }),
         "column VAL\nvalue \"\"\nimport",
         {},
         "Completed",
         "P3,4",
         kColumns,
         std::vector<std::string>{"", "1", "3"}},
        {"dbf-garbage-date",
         points([](TSet& s) { PutText(s.Dbf, DbfCellOffset(s.Dbf, 1, "DAY"), "2020AB01"); }),
         "column DAY\nimport",
         {kListingFailed, kImportFailed},
         "2",
         "",
         kColumns,
         std::vector<std::string>{}},
        {"dbf-garbage-logical",
         points([](TSet& s) { PutText(s.Dbf, DbfCellOffset(s.Dbf, 1, "OK"), "X"); }),
         "column OK\nvalue \"\"\nimport",
         {},
         "Completed",
         "P3,4",
         kColumns,
         std::vector<std::string>{"", "True"}},
        // A deleted row is no row to list and matches no value; the shapes keep their rows.
        {"dbf-deleted-row",
         points([](TSet& s) { s.Dbf.at(DbfRecordOffset(s.Dbf, 1)) = '*'; }),
         kByName,
         {},
         "Completed",
         "P5,6",
         kColumns,
         std::vector<std::string>{"alpha", "gamma"}},
        // Wide tables, up to the most fields a header can describe; the widest records are
        // longer than a header's record length can state.
        {"dbf-fields-1023",
         wide(1023, 40),
         "column F1023\nvalue gamma\nimport",
         {},
         "Completed",
         "P5,6",
         wideColumns(1023),
         kNames},
        {"dbf-fields-2046",
         wide(2046, 8),
         "column F2046\nvalue gamma\nimport",
         {},
         "Completed",
         "P5,6",
         wideColumns(2046),
         kNames},
        // Not a file: a table that cannot be read is told at once, by E0117.
        notATable("dbf-fifo", TKind::Fifo),
        notATable("dbf-folder", TKind::Folder),
        notATable("dbf-device", TKind::Device),
    };
}

// The files' names: one set found from another's name whatever the case of its extension.
std::vector<TRow> NameRows() {
    const auto points = &DamagedPoints;
    return {
        // Extensions in capitals find each other whatever the case of the chosen name.
        {"ext-upper-case",
         points([](TSet& s) {
             s.ShpExt = "SHP";
             s.ShxExt = "SHX";
             s.DbfExt = "DBF";
         }),
         kByName,
         {},
         "Completed",
         "P5,6",
         kColumns,
         kNames},
        {"ext-mixed-case",
         points([](TSet& s) {
             s.ShxExt = "SHX";
             s.DbfExt = "DBF";
         }),
         kByName,
         {},
         "Completed",
         "P5,6",
         kColumns,
         kNames},
    };
}

// Every row of the table, each group of rows after the one before.
std::vector<TRow> TableRows() {
    std::vector<TRow> rows;
    for (auto group : {MainFileRows, IndexRows, TableFileRows, NameRows})
        for (TRow& row : group()) rows.push_back(std::move(row));
    return rows;
}

// ---------------------------------------------------------------------------------------------
// make

// Under Wine every open dialog costs about two seconds of waiting, not of work, so the rows
// are dealt to a few scripts that the runner plays in host processes side by side.
constexpr int kGroups = 4;

std::vector<const TRow*> Run(const std::vector<TRow>& rows, int group) {
    std::vector<const TRow*> run;
    int k = 0;
    for (const TRow& row : rows)
        if (k++ % kGroups == group) run.push_back(&row);
    return run;
}

// A probe that stops at the main file's header leaves the column choice of the file before;
// such a row starts from a good file chosen, so every row starts alike.
bool ProbeStops(const TRow& row) {
    return !row.Messages.empty() && (row.Messages[0] == kE0115 || row.Messages[0] == kE0116);
}

// The row's files, as Make writes them: the regular ones with their bytes, the others by the
// kind of thing under their name.
struct TRowFile {
    std::string Name;
    TKind Kind;
    const TBytes* Bytes;
};
std::vector<TRowFile> RowFiles(const TRow& row, const TSet& set) {
    std::vector<TRowFile> files{{row.Name + "." + set.ShpExt, set.ShpKind, &set.Shp}};
    if (set.HasShx) files.push_back({row.Name + "." + set.ShxExt, set.ShxKind, &set.Shx});
    if (set.HasDbf) files.push_back({row.Name + "." + set.DbfExt, set.DbfKind, &set.Dbf});
    return files;
}

void MakeFile(const std::string& path, const TRowFile& file) {
    switch (file.Kind) {
    case TKind::File: WriteFile(path, *file.Bytes); break;
    case TKind::Fifo:
        if (::mkfifo(path.c_str(), 0644) != 0) throw std::runtime_error("cannot make " + path);
        break;
    case TKind::Folder: std::filesystem::create_directory(path); break;
    case TKind::Device: std::filesystem::create_symlink("/dev/zero", path); break;
    }
}

int Make(const std::string& folder) {
    const std::string dir = folder + "/";
    // A good file per script: a table open in one host process cannot be opened in another.
    for (int group = 1; group <= kGroups; ++group) {
        const std::string reset = dir + "good-" + std::to_string(group);
        TSet good = Points();
        WriteFile(reset + ".shp", good.Shp);
        WriteFile(reset + ".shx", good.Shx);
        WriteFile(reset + ".dbf", good.Dbf);
    }
    const std::vector<TRow> rows = TableRows();
    std::vector<std::string> extension;
    for (const TRow& row : rows) {
        TSet set = row.Make();
        for (const TRowFile& file : RowFiles(row, set)) MakeFile(dir + file.Name, file);
        extension.push_back(set.ShpExt);
    }
    for (int group = 0; group < kGroups; ++group) {
        const std::string name = dir + "hostile-" + std::to_string(group + 1) + ".script";
        std::ofstream script(name);
        script << "# Rows of the hostile-files table: the row's file, its steps, a dump.\n";
        for (const TRow* row : Run(rows, group)) {
            script << "# " << row->Name << "\n";
            if (ProbeStops(*row)) script << "choose @DIR@/good-" << group + 1 << ".shp\n";
            script << "choose @DIR@/" << row->Name << "."
                   << extension[std::size_t(row - rows.data())] << "\n"
                   << row->Steps << "\ndump\n";
        }
        script << "exit\n";
        script.close();
        if (!script) {
            std::cerr << "hostile-table: cannot write " << name << "\n";
            return 1;
        }
    }
    return 0;
}

// ---------------------------------------------------------------------------------------------
// check: the logs are ours, one JSON object per line in the call log's own layout, so a few
// text searches read them.

// The JSON string that starts at `at` (its opening quote), unescaped.
std::string JsonText(const std::string& line, std::size_t at) {
    std::string out;
    for (std::size_t i = at + 1; i < line.size() && line[i] != '"'; ++i) {
        if (line[i] == '\\' && i + 1 < line.size()) {
            char c = line[++i];
            if (c == 'n')
                out += '\n';
            else if (c == 't')
                out += '\t';
            else if (c == 'r')
                out += '\r';
            else if (c == 'u' && i + 4 < line.size())
                out += char(std::stoi(line.substr(i + 1, 4), nullptr, 16)), i += 4;
            else
                out += c;
        } else {
            out += line[i];
        }
    }
    return out;
}

// The raw value of "key": up to the comma or brace that ends it, brackets matched.
std::string JsonRaw(const std::string& line, const std::string& key, std::size_t from = 0) {
    std::size_t at = line.find("\"" + key + "\":", from);
    if (at == std::string::npos) return "";
    at += key.size() + 3;
    int depth = 0;
    std::size_t end = at;
    for (; end < line.size(); ++end) {
        char c = line[end];
        if (c == '[' || c == '{')
            ++depth;
        else if (c == ']' || c == '}') {
            if (depth == 0) break;
            --depth;
        } else if (c == ',' && depth == 0)
            break;
    }
    return line.substr(at, end - at);
}

std::string Entry(const std::string& line) { return JsonText(line, line.find("\"entry\":") + 8); }

// The dumped control's text and, for a list, its items.
struct TControl {
    std::string Text;
    std::vector<std::string> Items;
};
TControl Control(const std::string& dump, const std::string& name) {
    TControl c;
    std::size_t at = dump.find("{\"name\":\"" + name + "\"");
    if (at == std::string::npos) return c;
    c.Text = JsonText(dump, dump.find("\"text\":", at) + 7);
    std::size_t items = dump.find("\"items\":[", at), end = dump.find('}', at);
    if (items != std::string::npos && items < end) {
        for (std::size_t i = items + 9; dump[i] == '"';) {
            std::string item = JsonText(dump, i);
            c.Items.push_back(item);
            // past the closing quote of this item, which may have escapes inside
            std::size_t j = i + 1;
            while (dump[j] != '"') j += dump[j] == '\\' ? 2 : 1;
            i = j + 1;
            if (dump[i] == ',') ++i;
        }
    }
    return c;
}

// One row's lines of a log: from after the previous dump to its own.
struct TSegment {
    std::vector<std::string> Lines;  // as logged, without "seq" and "record"
    std::vector<std::string> Messages;
    std::string Arrives, Dump;
};

std::string Normalized(std::string line) {
    if (line.size() && line.back() == '\r') line.pop_back();
    std::size_t seq = line.find("\"seq\":");
    if (seq != std::string::npos) line.erase(seq, line.find(',', seq) + 1 - seq);
    std::size_t record = line.find(",\"record\":\"");
    if (record != std::string::npos) line.erase(record, line.find('"', record + 11) + 1 - record);
    return line;
}

std::vector<TSegment> Segments(const std::string& path) {
    std::vector<TSegment> segments(1);
    std::ifstream in(path);
    for (std::string raw; std::getline(in, raw);) {
        std::string line = Normalized(raw);
        std::string entry = Entry(line);
        TSegment& s = segments.back();
        if (entry == "MessageBox") {
            s.Messages.push_back(JsonText(line, line.find("\"text\":") + 7));
        } else if (entry == "AddPoint") {
            s.Arrives +=
                (s.Arrives.empty() ? "P" : " P") + JsonRaw(line, "x") + "," + JsonRaw(line, "y");
        } else if (entry == "AddLine" || entry == "AddPolygon") {
            s.Arrives += (s.Arrives.empty() ? "" : " ") +
                         std::string(entry == "AddLine" ? "L" : "G") + JsonRaw(line, "vertices");
        } else if (entry != "Dialog") {
            continue;  // the run's own calls: the layer fetched at each import and the like
        }
        s.Lines.push_back(line);
        if (entry == "Dialog") {
            s.Dump = line;
            segments.emplace_back();
        }
    }
    segments.pop_back();  // after the last dump: the end of the run
    return segments;
}

std::string Quoted(const std::vector<std::string>& list) {
    std::string out = "[";
    for (std::size_t i = 0; i < list.size(); ++i) out += (i ? ", \"" : "\"") + list[i] + "\"";
    return out + "]";
}

// What is wrong with one host's outcome of a row; empty when nothing is.
std::string Mismatch(const TRow& row, const TSegment& s) {
    std::ostringstream why;
    if (s.Messages != row.Messages)
        why << " messages " << Quoted(s.Messages) << ", expected " << Quoted(row.Messages) << ";";
    std::string count = Control(s.Dump, "ImportCountEdit").Text;
    if (count != row.Count) why << " count '" << count << "', expected '" << row.Count << "';";
    if (s.Arrives != row.Arrives)
        why << " arrived '" << s.Arrives << "', expected '" << row.Arrives << "';";
    auto list = [&](const char* control, const TList& expected) {
        if (!expected) return;
        auto items = Control(s.Dump, control).Items;
        if (items != *expected)
            why << " " << control << " " << Quoted(items) << ", expected " << Quoted(*expected)
                << ";";
    };
    list("SelectColCombo", row.Columns);
    list("SelectValueCombo", row.Values);
    return why.str();
}

// The row's files in `folder` that are no longer the bytes Make wrote.
std::string Changed(const TRow& row, const std::string& folder) {
    const TSet set = row.Make();
    std::string changed;
    for (const TRowFile& file : RowFiles(row, set))
        if (file.Kind == TKind::File && ReadFile(folder + "/" + file.Name) !=
                                            std::string(file.Bytes->begin(), file.Bytes->end()))
            changed += " " + file.Name;
    return changed.empty() ? "" : " files changed:" + changed + ";";
}

// The logs are PREFIX-1.log to PREFIX-4.log of each host, one per script; each host's files in
// a folder of its own.
int Check(const std::string& nativePrefix, const std::string& nativeFolder,
          const std::string& winPrefix, const std::string& winFolder) {
    const std::vector<TRow> rows = TableRows();
    std::vector<std::vector<TSegment>> native, win;
    for (int group = 0; group < kGroups; ++group) {
        native.push_back(Segments(nativePrefix + "-" + std::to_string(group + 1) + ".log"));
        win.push_back(Segments(winPrefix + "-" + std::to_string(group + 1) + ".log"));
    }
    int passed = 0, failed = 0, k = 0;
    for (const TRow& row : rows) {
        const std::size_t group = std::size_t(k % kGroups), at = std::size_t(k / kGroups);
        ++k;
        std::string why;
        if (at >= native[group].size() || at >= win[group].size()) {
            why = " the run of a host ended before the row";
        } else {
            const TSegment &n = native[group][at], &w = win[group][at];
            if (std::string m = Mismatch(row, n) + Changed(row, nativeFolder); !m.empty())
                why += " shpimport:" + m;
            if (std::string m = Mismatch(row, w) + Changed(row, winFolder); !m.empty())
                why += " orvane-host:" + m;
            if (why.empty() && n.Lines != w.Lines) why = " the hosts' call-log lines differ";
        }
        if (why.empty()) {
            std::cout << "hostile: " << row.Name << ": ok\n";
            ++passed;
        } else {
            std::cout << "hostile: " << row.Name << ": FAILED:" << why << "\n";
            ++failed;
        }
    }
    std::cout << "hostile: " << passed << " passed, " << failed << " failed\n";
    return failed == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    try {
        if (args.size() == 2 && args[0] == "make") return Make(args[1]);
        if (args.size() == 5 && args[0] == "check")
            return Check(args[1], args[2], args[3], args[4]);
    } catch (const std::exception& e) {
        std::cerr << "hostile-table: " << e.what() << "\n";
        return 1;
    }
    std::cerr << "usage: hostile-table make FOLDER | check NATIVE_PREFIX NATIVE_FOLDER "
                 "WIN_PREFIX WIN_FOLDER\n";
    return 2;
}
