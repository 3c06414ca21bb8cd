// The end-to-end runners' broken files, made in place from a copy of a good one, each defect
// by its name, through the tests' own writer (tests/support), which knows where the fields lie:
//   break-file FILE file-code-swapped             a main file's code in the wrong byte order
//   break-file FILE cut SIZE                      only the first SIZE bytes
//   break-file FILE cell RECORD COLUMN AT TEXT    TEXT over a table cell from its byte AT on
//   break-file FILE record-length N               a table header's record length
//   break-file FILE forged-heads N                a main file's first record with a length
//                                                 that lies and N forged heads of record 2
//                                                 after its content (the walk's search)
#include <cstdint>
#include <exception>
#include <filesystem>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/support/TestFiles.h"

namespace {

using namespace testsupport;

constexpr std::int32_t kFileCodeSwapped = 0x0A270000;  // 9994 read in the other byte order

TBytes Broken(TBytes bytes, const std::vector<std::string>& defect) {
    const std::string& name = defect.at(0);
    if (name == "file-code-swapped" && defect.size() == 1)
        return WithFileCode(std::move(bytes), kFileCodeSwapped);
    if (name == "cut" && defect.size() == 2) return CutAt(std::move(bytes), std::stoul(defect[1]));
    if (name == "cell" && defect.size() == 5) {
        const std::size_t at = DbfCellOffset(bytes, std::stoul(defect[1]), defect[2]);
        return WithTextAt(std::move(bytes), at + std::stoul(defect[3]), defect[4]);
    }
    if (name == "record-length" && defect.size() == 2)
        return WithRecordLength(std::move(bytes), std::int16_t(std::stoi(defect[1])));
    if (name == "forged-heads" && defect.size() == 2)
        return WithForgedHeads(std::move(bytes), std::stoul(defect[1]));
    throw std::invalid_argument("no such defect: " + name);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::cerr << "usage: break-file FILE DEFECT [ARGUMENTS]\n";
        return 2;
    }
    const std::string path = argv[1];
    try {
        if (!std::filesystem::is_regular_file(path)) throw std::runtime_error("no such file");
        const std::string text = ReadFile(path);
        const TBytes broken = Broken(TBytes(text.begin(), text.end()),
                                     std::vector<std::string>(argv + 2, argv + argc));
        WriteFile(path, broken);
    } catch (const std::exception& e) {
        std::cerr << "break-file: " << path << ": " << e.what() << "\n";
        return 1;
    }
    return 0;
}
