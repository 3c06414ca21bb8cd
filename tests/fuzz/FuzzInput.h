#pragma once
// The byte layouts the fuzz targets read, shared with the seed writer so that seeds and
// targets always agree. A target writes its files with the tests' writer into a private folder
// of its process (tests/support), which a crash leaves behind on purpose: the files that
// caused it are then at hand.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "shapefile/ImportWorkers.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestFiles.h"

namespace fuzz {

using TBytes = std::vector<std::uint8_t>;

// An import input: options byte, then the .shp and .shx lengths (32-bit little-endian), then
// the .shp, the .shx and, in all that remains, the .dbf. A length beyond what is left takes
// what is left; the .shx length kNoFile leaves the index file out.
constexpr std::uint32_t kNoFile = 0xFFFFFFFF;
constexpr std::size_t kImportHeadSize = 9;

struct TImportFiles {
    std::uint8_t Options = 0;  // which column the selecting import picks
    TBytes Shp, Shx, Dbf;
    bool HasShx = true;
};

inline std::uint32_t LoadLE32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
           std::uint32_t(p[3]) << 24;
}

inline TImportFiles SplitImport(const std::uint8_t* data, std::size_t size) {
    TImportFiles files;
    if (size < kImportHeadSize) {
        files.Shp.assign(data, data + size);
        files.HasShx = false;
        return files;
    }
    files.Options = data[0];
    std::uint32_t shpLength = LoadLE32(data + 1);
    std::uint32_t shxLength = LoadLE32(data + 5);
    files.HasShx = shxLength != kNoFile;
    const std::uint8_t* at = data + kImportHeadSize;
    std::size_t left = size - kImportHeadSize;
    auto take = [&](TBytes& into, std::uint32_t length) {
        std::size_t n = length < left ? length : left;
        into.assign(at, at + n);
        at += n;
        left -= n;
    };
    take(files.Shp, shpLength);
    if (files.HasShx) take(files.Shx, shxLength);
    files.Dbf.assign(at, at + left);
    return files;
}

inline TBytes JoinImport(const TImportFiles& files) {
    TBytes out;
    auto put32 = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i) out.push_back(std::uint8_t(v >> (8 * i)));
    };
    out.push_back(files.Options);
    put32(std::uint32_t(files.Shp.size()));
    put32(files.HasShx ? std::uint32_t(files.Shx.size()) : kNoFile);
    out.insert(out.end(), files.Shp.begin(), files.Shp.end());
    if (files.HasShx) out.insert(out.end(), files.Shx.begin(), files.Shx.end());
    out.insert(out.end(), files.Dbf.begin(), files.Dbf.end());
    return out;
}

// Two workers for every import, however small its file, with runs of a few small records and
// larger records left to the importing thread, so that an input of a few hundred bytes reaches
// every path of the workers.
inline shp::TWorkerTuning WorkersOnSmallFiles() {
    shp::TWorkerTuning tuning;
    tuning.Workers = 2;
    tuning.RunBytes = 512;
    return tuning;
}

// The import input's files as base + "shp", "shx" (or none) and "dbf".
inline void WriteImport(const TImportFiles& files, const std::string& base) {
    testsupport::WriteFile(base + "shp", files.Shp);
    testsupport::WriteFile(base + "dbf", files.Dbf);
    std::remove((base + "shx").c_str());
    if (files.HasShx) testsupport::WriteFile(base + "shx", files.Shx);
}

}  // namespace fuzz
