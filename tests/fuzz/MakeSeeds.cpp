// fuzz-seeds FOLDER: writes small seed corpora for the fuzz targets from the sample data, in
// FOLDER/import, FOLDER/probe, FOLDER/dbf, FOLDER/column, FOLDER/host and FOLDER/dialog.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>

#include "FuzzInput.h"
#include "tools/SampleData.h"
#include "tools/ShapeWriter.h"

// Turns each sample layer into seeds for the import, dialog, probe, dbf and column targets, and
// adds three fixed texts for the host target. JoinImport packs the import and dialog seeds, so
// SplitImport takes the same files out of them again. The folders are made before the first put,
// since WriteBytes creates none and does not report a file it could not open.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz-seeds FOLDER\n");
        return 2;
    }
    try {
        const std::filesystem::path root = argv[1];
        for (const char* kind : {"import", "probe", "dbf", "column", "host", "dialog"})
            std::filesystem::create_directories(root / kind);
        auto put = [&](const char* kind, const std::string& name, const fuzz::TBytes& bytes) {
            fuzz::WriteBytes((root / kind / name).string(), bytes);
        };
        int column = 0;
        for (const sample::TSampleLayer& layer : sample::SampleLayers()) {
            fuzz::TImportFiles files;
            files.Shp = sample::ShpBytes(layer.Shapes);
            files.Shx = sample::ShxBytes(layer.Shapes);
            files.Dbf = sample::DbfBytes(layer.Table);
            fuzz::TImportFiles dialog = files;
            // Worked out before column goes up, so the first layer gets 0x11 here and 0 in
            // files.Options, the second 0x22 and 1.
            dialog.Options = std::uint8_t(0x11 * (column + 1));  // a column, a value of it
            files.Options = std::uint8_t(column++);
            put("import", layer.Name, fuzz::JoinImport(files));
            put("dialog", layer.Name, fuzz::JoinImport(dialog));
            // JoinImport now writes kNoFile as the .shx length and leaves out the index bytes,
            // although Shx still holds them.
            files.HasShx = dialog.HasShx = false;  // the same records read front to back
            put("import", layer.Name + "-noindex", fuzz::JoinImport(files));
            put("dialog", layer.Name + "-noindex", fuzz::JoinImport(dialog));
            // The probe target writes its whole input as the .shp, so this seed has no head.
            put("probe", layer.Name, files.Shp);
            put("dbf", layer.Name, files.Dbf);
            fuzz::TBytes pick{files.Options};  // the column choice, then the table
            pick.insert(pick.end(), files.Dbf.begin(), files.Dbf.end());
            put("column", layer.Name, pick);
        }
        auto text = [](const std::string& s) { return fuzz::TBytes(s.begin(), s.end()); };
        put("host", "script",
            text("# only the highways\nchoose /tmp/sample/roads.shp\ncolumn CLASS\nvalue highway\n"
                 "value #0\nlayer 1\nimport\nfocus SHPminX\ntype \"1.5\"\nkey Tab\n"
                 "expect ImportCountEdit Completed\ndump\nwait 0\nexit\n"));
        put("host", "cmdline",
            text("--landscape\n0,0,2000,2000\n--layer\nTerrain\n--layer\nRoads,1.5,2\n--script\n"
                 "demo.txt\n--log\ncalls.jsonl\n--svg\nroads.svg\n/tmp/sample/roads.shp\n"));
        // Bytes of a single-byte code page that are not valid UTF-8, with quotes, a backslash, a
        // tab, a line end and a control character among them.
        put("host", "text", text("Caf\xE9 \x80 \"quoted\" \\ tab\there\r\n\x01\x9F"));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "fuzz-seeds: %s\n", e.what());
        return 1;
    }
    return 0;
}
