#pragma once
// The byte layouts the fuzz targets read, shared with the seed writer so that seeds and
// targets always agree, and the private folder a target writes its files to.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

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

inline void WriteBytes(const std::string& path, const std::uint8_t* data, std::size_t size) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(data), std::streamsize(size));
}
inline void WriteBytes(const std::string& path, const TBytes& bytes) {
    WriteBytes(path, bytes.data(), bytes.size());
}

// The import input's files as base + "shp", "shx" (or none) and "dbf".
inline void WriteImport(const TImportFiles& files, const std::string& base) {
    WriteBytes(base + "shp", files.Shp);
    WriteBytes(base + "dbf", files.Dbf);
    std::remove((base + "shx").c_str());
    if (files.HasShx) WriteBytes(base + "shx", files.Shx);
}

// A folder of this process's own, removed when the process ends normally. A crash leaves it
// behind on purpose: the files that caused it are then at hand.
class TFuzzFolder {
public:
    TFuzzFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "orv-fuzz-XXXXXX").string();
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back('\0');
        if (!::mkdtemp(name.data())) {
            std::perror("mkdtemp");
            std::abort();
        }
        path_ = name.data();
    }
    ~TFuzzFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TFuzzFolder(const TFuzzFolder&) = delete;
    TFuzzFolder& operator=(const TFuzzFolder&) = delete;
    std::string Path(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

}  // namespace fuzz
