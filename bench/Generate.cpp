// Writes the benchmark's data sets: a main file, its index and a table of two columns (CLASS, a
// text of 10 distinct values, and LENGTH, a number).
//   bench-generate points|lines|polygons|names COUNT BASE [PARTS VERTICES]
//   bench-generate names COUNT BASE DISTINCT
// points: one point a record; lines: 2 parts of 50 vertices; polygons: an outer ring and a
// hole of 100 vertices each (closing vertex included). names: points whose table has one
// column, NAME, a different place name in every record (for the value listing at size), or
// with DISTINCT the names of the first DISTINCT records over and over (for the selected import
// at size: its first name is in COUNT / DISTINCT records).
// PARTS and VERTICES give lines or polygons another number of parts a record and of vertices
// a part. Records are streamed to disk as they are made: tools/ShapeWriter builds whole files
// in memory, which for 20 million vertices would take gigabytes. The same arguments always
// give the same bytes.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <numbers>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

constexpr const char* kClasses[10] = {"motorway", "trunk",        "primary",     "secondary",
                                      "tertiary", "unclassified", "residential", "service",
                                      "track",    "path"};
constexpr int kClassWidth = 12;
constexpr int kLengthWidth = 12;
constexpr int kNameWidth = 24;

// The name of record i of COUNT: four syllables of a consonant and a vowel, which spell a
// number that differs for every record (a fixed shuffle of i, so the names come in no
// order), then for some records a second word joined by a blank, a hyphen or an apostrophe.
// A tenth have an accented vowel of code page 1252 (Latin-1) in place of a plain one: the
// names are distinct as bytes and under any case-blind comparison alike.
std::string PlaceName(long long i) {
    static constexpr char kConsonants[] = "bdfghklmnprstvwz";
    static constexpr char kVowels[] = "aeio";
    static constexpr const char* kAccented[] = {
        "\xE1", "\xE9", "\xED", "\xF3", "\xE4", "\xEB", "\xEF", "\xF6",
        "\xE0", "\xE8", "\xEC", "\xF2", "\xE2", "\xEA", "\xEE", "\xF4"};  // a e i o by fours
    static constexpr const char* kSecond[] = {"",         "",        "",        " Road", "-sur-Mer",
                                              " Hill",    "'s Well", " am See", "",      " Lane",
                                              "-le-Haut", " Bridge", ""};
    constexpr long long kNumbers = 64LL * 64 * 64 * 64;
    long long n = (i * 2654435761LL + 12345) % kNumbers;  // a bijection of 0 .. kNumbers - 1
    std::string name;
    for (int s = 0; s < 4; ++s, n /= 64) {
        const int syllable = int(n % 64), vowel = syllable % 4;
        name += kConsonants[syllable / 4];
        if (s == 1 && i % 10 == 3)
            name += kAccented[4 * (int(i / 10) % 4) + vowel];
        else
            name += kVowels[vowel];
    }
    name[0] = char(name[0] - 'a' + 'A');
    return name + kSecond[i % 13];
}

void PutI32BE(unsigned char* at, std::int32_t v) {
    auto u = std::uint32_t(v);
    at[0] = u >> 24, at[1] = u >> 16, at[2] = u >> 8, at[3] = u;
}
void PutI32LE(unsigned char* at, std::int32_t v) {
    auto u = std::uint32_t(v);
    at[0] = u, at[1] = u >> 8, at[2] = u >> 16, at[3] = u >> 24;
}
void PutF64LE(unsigned char* at, double v) {
    std::uint64_t u;
    std::memcpy(&u, &v, sizeof u);
    for (int i = 0; i < 8; ++i) at[i] = (unsigned char)(u >> (8 * i));
}

// A file written through a 1 MiB buffer; the header is written again at the end, when the
// bounding box is known.
class TOutput {
public:
    explicit TOutput(const std::string& path) : path_(path), file_(std::fopen(path.c_str(), "wb")) {
        if (!file_) throw std::runtime_error("cannot write " + path);
        std::setvbuf(file_, nullptr, _IOFBF, 1 << 20);
    }
    ~TOutput() {
        if (file_) std::fclose(file_);
    }
    TOutput(const TOutput&) = delete;
    TOutput& operator=(const TOutput&) = delete;

    void Write(const void* bytes, std::size_t n) {
        if (std::fwrite(bytes, 1, n, file_) != n) throw std::runtime_error("cannot write " + path_);
    }
    void WriteAt(long at, const void* bytes, std::size_t n) {
        if (std::fseek(file_, at, SEEK_SET) != 0)
            throw std::runtime_error("cannot seek in " + path_);
        Write(bytes, n);
    }
    void Close() {
        bool ok = std::fclose(file_) == 0;
        file_ = nullptr;
        if (!ok) throw std::runtime_error("cannot write " + path_);
    }

private:
    std::string path_;
    std::FILE* file_;
};

struct TBox {
    double MinX = HUGE_VAL, MinY = HUGE_VAL, MaxX = -HUGE_VAL, MaxY = -HUGE_VAL;
    void Add(double x, double y) {
        MinX = std::min(MinX, x), MinY = std::min(MinY, y);
        MaxX = std::max(MaxX, x), MaxY = std::max(MaxY, y);
    }
    void Add(const TBox& b) { Add(b.MinX, b.MinY), Add(b.MaxX, b.MaxY); }
};

// xorshift64*: fixed seed, so the data is the same on every machine.
class TRandom {
public:
    explicit TRandom(std::uint64_t seed) : state_(seed) {}
    std::uint64_t Next() {
        state_ ^= state_ >> 12, state_ ^= state_ << 25, state_ ^= state_ >> 27;
        return state_ * 0x2545F4914F6CDD1DULL;
    }
    double Unit() { return double(Next() >> 11) * 0x1p-53; }

private:
    std::uint64_t state_;
};

void MainHeader(unsigned char* h, std::int32_t shapeType, long long fileBytes, const TBox& box) {
    std::memset(h, 0, 100);
    PutI32BE(h, 9994);
    PutI32BE(h + 24, std::int32_t(fileBytes / 2));
    PutI32LE(h + 28, 1000);
    PutI32LE(h + 32, shapeType);
    PutF64LE(h + 36, box.MinX);
    PutF64LE(h + 44, box.MinY);
    PutF64LE(h + 52, box.MaxX);
    PutF64LE(h + 60, box.MaxY);
}

struct TSpec {
    std::int32_t ShapeType;
    int Parts;            // per record
    int VerticesPerPart;  // 0 for points
};

TSpec SpecOf(std::string_view kind) {
    if (kind == "points" || kind == "names") return {1, 1, 0};
    if (kind == "lines") return {3, 2, 50};
    if (kind == "polygons") return {5, 2, 100};
    throw std::runtime_error("unknown kind " + std::string(kind));
}

void Generate(std::string_view kind, long long count, const std::string& base,
              std::optional<std::pair<int, int>> partsAndVertices, long long distinct) {
    TSpec spec = SpecOf(kind);
    if (partsAndVertices) {
        if (spec.VerticesPerPart == 0 || partsAndVertices->first < 1 ||
            partsAndVertices->second < 4)
            throw std::runtime_error("parts need lines or polygons, and 4 vertices or more");
        spec.Parts = partsAndVertices->first;
        spec.VerticesPerPart = partsAndVertices->second;
    }
    if ((long long)spec.Parts * spec.VerticesPerPart > INT32_MAX / 16)
        throw std::runtime_error("too many vertices for one record");
    const int vertices = spec.Parts * spec.VerticesPerPart;
    const std::size_t content =
        spec.VerticesPerPart == 0 ? 20 : std::size_t(44 + 4 * spec.Parts + 16 * vertices);
    const long long shpBytes = 100 + count * (8 + (long long)content);
    const long long shxBytes = 100 + count * 8;
    if (shpBytes / 2 > INT32_MAX) throw std::runtime_error("too many records for one main file");

    TOutput shp(base + ".shp"), shx(base + ".shx"), dbf(base + ".dbf");
    unsigned char header[100] = {};
    shp.Write(header, sizeof header);
    shx.Write(header, sizeof header);

    const bool names = kind == "names";
    const int fields = names ? 1 : 2;
    const int recordLength = names ? 1 + kNameWidth : 1 + kClassWidth + kLengthWidth;
    const int headerLength = 32 + 32 * fields + 1;
    unsigned char table[32 + 2 * 32 + 1] = {};
    table[0] = 0x03;
    table[1] = 126, table[2] = 12, table[3] = 23;
    PutI32LE(table + 4, std::int32_t(count));
    table[8] = headerLength & 0xFF, table[9] = headerLength >> 8;
    table[10] = recordLength & 0xFF, table[11] = recordLength >> 8;
    auto field = [&](int i, const char* name, char type, int width, int decimals) {
        unsigned char* d = table + 32 + 32 * i;
        std::memcpy(d, name, std::strlen(name));
        d[11] = (unsigned char)type;
        d[16] = (unsigned char)width;
        d[17] = (unsigned char)decimals;
    };
    if (names) {
        field(0, "NAME", 'C', kNameWidth, 0);
    } else {
        field(0, "CLASS", 'C', kClassWidth, 0);
        field(1, "LENGTH", 'N', kLengthWidth, 3);
    }
    table[headerLength - 1] = 0x0D;
    dbf.Write(table, std::size_t(headerLength));

    TRandom random(0x5EED0000ULL + std::uint64_t(spec.ShapeType));
    std::vector<unsigned char> record(8 + content);
    std::vector<double> xy(2 * std::size_t(std::max(vertices, 1)));
    // One circle, clockwise from angle 0, closing on its first vertex: outer rings run clockwise,
    // holes the other way.
    std::vector<double> cosines, sines;
    for (int k = 0; k < spec.VerticesPerPart; ++k) {
        double a =
            -2 * std::numbers::pi * (k % (spec.VerticesPerPart - 1)) / (spec.VerticesPerPart - 1);
        cosines.push_back(std::cos(a));
        sines.push_back(std::sin(a));
    }
    TBox all;
    long long offset = 100;
    for (long long i = 0; i < count; ++i) {
        unsigned char* r = record.data();
        PutI32BE(r, std::int32_t(i + 1));
        PutI32BE(r + 4, std::int32_t(content / 2));
        PutI32LE(r + 8, spec.ShapeType);
        const double x0 = 400000 + 100000 * random.Unit(), y0 = 5600000 + 100000 * random.Unit();
        TBox box;
        double length = 0;
        if (spec.VerticesPerPart == 0) {
            PutF64LE(r + 12, x0);
            PutF64LE(r + 20, y0);
            box.Add(x0, y0);
        } else if (spec.ShapeType == 3) {
            // A walk of short steps, its second part going on from near the first's end.
            double x = x0, y = y0;
            for (int v = 0; v < vertices; ++v) {
                if (v > 0) {
                    double dx = 20 * random.Unit() - 10, dy = 20 * random.Unit() - 10;
                    x += dx, y += dy;
                    if (v % spec.VerticesPerPart != 0) length += std::hypot(dx, dy);
                }
                xy[2 * v] = x, xy[2 * v + 1] = y;
                box.Add(x, y);
            }
        } else {
            const double radius = 50 + 100 * random.Unit();
            for (int v = 0; v < vertices; ++v) {
                int k = v % spec.VerticesPerPart;
                bool hole = v >= spec.VerticesPerPart;
                double rr = hole ? radius / 2 : radius;
                double s = hole ? -sines[k] : sines[k];
                xy[2 * v] = x0 + rr * cosines[k], xy[2 * v + 1] = y0 + rr * s;
                box.Add(xy[2 * v], xy[2 * v + 1]);
            }
            length = 2 * std::numbers::pi * radius;
        }
        if (spec.VerticesPerPart > 0) {
            PutF64LE(r + 12, box.MinX);
            PutF64LE(r + 20, box.MinY);
            PutF64LE(r + 28, box.MaxX);
            PutF64LE(r + 36, box.MaxY);
            PutI32LE(r + 44, spec.Parts);
            PutI32LE(r + 48, vertices);
            for (int p = 0; p < spec.Parts; ++p) PutI32LE(r + 52 + 4 * p, p * spec.VerticesPerPart);
            unsigned char* points = r + 52 + 4 * spec.Parts;
            for (int v = 0; v < 2 * vertices; ++v) PutF64LE(points + 8 * v, xy[v]);
        }
        all.Add(box);
        shp.Write(r, record.size());

        unsigned char entry[8];
        PutI32BE(entry, std::int32_t(offset / 2));
        PutI32BE(entry + 4, std::int32_t(content / 2));
        shx.Write(entry, sizeof entry);
        offset += (long long)record.size();

        char row[1 + kClassWidth + kLengthWidth + kNameWidth + 1];
        if (names)
            std::snprintf(row, sizeof row, " %-*s", kNameWidth, PlaceName(i % distinct).c_str());
        else
            std::snprintf(row, sizeof row, " %-*s%*.3f", kClassWidth, kClasses[random.Next() % 10],
                          kLengthWidth, length);
        dbf.Write(row, std::size_t(recordLength));
    }
    const unsigned char end = 0x1A;
    dbf.Write(&end, 1);

    MainHeader(header, spec.ShapeType, shpBytes, all);
    shp.WriteAt(0, header, sizeof header);
    MainHeader(header, spec.ShapeType, shxBytes, all);
    shx.WriteAt(0, header, sizeof header);
    shp.Close();
    shx.Close();
    dbf.Close();
    std::printf("%s.shp: %lld records, %lld vertices, %.0f MB\n", base.c_str(), count,
                count * (long long)std::max(vertices, 1), double(shpBytes) / 1e6);
}

}  // namespace

int main(int argc, char** argv) {
    const bool names = argc >= 2 && std::string_view(argv[1]) == "names";
    if (argc != 4 && argc != (names ? 5 : 6)) {
        std::fprintf(
            stderr,
            "usage: bench-generate points|lines|polygons|names COUNT BASE [PARTS VERTICES]\n"
            "       bench-generate names COUNT BASE DISTINCT\n");
        return 2;
    }
    try {
        std::optional<std::pair<int, int>> parts;
        if (argc == 6) parts.emplace(std::stoi(argv[4]), std::stoi(argv[5]));
        const long long count = std::stoll(argv[2]);
        const long long distinct = argc == 5 ? std::stoll(argv[4]) : std::max(count, 1LL);
        if (distinct < 1) throw std::runtime_error("DISTINCT must be at least 1");
        Generate(argv[1], count, argv[3], parts, distinct);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench-generate: %s\n", e.what());
        return 1;
    }
    return 0;
}
