// make-places FOLDER: writes places.shp, .shx and .dbf into FOLDER, points whose text column
// NAME holds names that sort one way byte by byte and another way as Windows compares them:
// the same name in other letter cases, with and without accents, with a hyphen, apostrophe or
// dash in other places, with digits, blanks, ligatures and "ß", and a name around every byte
// of code page 1252 but zero. Both hosts must list the column alike, entry for entry.
//
// The table hands its texts over through the ANSI to OEM conversion, so each name is stored
// as the bytes that the conversion turns into it; a name that no bytes turn into is left out.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/rtl/CodePage.h"
#include "tests/support/SortTexts.h"
#include "tools/ShapeWriter.h"

namespace {

std::vector<std::string> PlaceNames() {
    // Each name twice, so that the second is dropped.
    std::vector<std::string> names;
    for (const std::string& name : testsupport::NamesThatSortApart())
        names.insert(names.end(), {name, name});
    for (int b = 1; b < 256; ++b) {
        const char c = static_cast<char>(b);
        names.push_back(std::string("a") + c + "b");
        names.push_back(std::string(1, c) + "Lead");
    }
    // Names put together from pieces, in a fixed pseudo-random order.
    const std::vector<std::string> pieces = testsupport::SortPieces();
    unsigned state = 2024;
    for (int i = 0; i < 1500; ++i) {
        std::string name;
        for (int parts = 1 + i % 6; parts > 0; --parts) {
            state = state * 1103515245u + 12345u;
            name += pieces[(state >> 16) % pieces.size()];
        }
        names.push_back(name);
    }
    return names;
}

// The bytes that the table's conversion turns into `name`.
std::optional<std::string> StoredAs(const std::string& name) {
    static const std::vector<int> kFrom = [] {
        std::vector<int> from(256, -1);
        for (int b = 255; b > 0; --b) {
            const std::string converted = rtl::CharToOem(std::string(1, static_cast<char>(b)));
            from[static_cast<unsigned char>(converted[0])] = b;
        }
        return from;
    }();
    std::string stored;
    for (char c : name) {
        const int b = kFrom[static_cast<unsigned char>(c)];
        if (b < 0) return std::nullopt;
        stored += static_cast<char>(b);
    }
    return stored;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make-places FOLDER\n");
        return 2;
    }
    try {
        sample::TShapeFile shapes{sample::TShapeType::Point, {}};
        sample::TDbfTable table{{{"NAME", 'C', 16, 0}}, {}};
        for (const std::string& name : PlaceNames()) {
            std::optional<std::string> cell = StoredAs(name);
            if (!cell) continue;
            const std::size_t i = shapes.Shapes.size();
            shapes.Shapes.push_back({{{{double(i % 100) * 10, double(i / 100) * 10}}}});
            cell->resize(16, ' ');
            table.Rows.push_back({false, {*cell}});
        }
        std::filesystem::create_directories(argv[1]);
        sample::WriteShapefile(std::string(argv[1]) + "/places", shapes, table);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "make-places: %s\n", e.what());
        return 1;
    }
    return 0;
}
