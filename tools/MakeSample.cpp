// make-sample FOLDER: writes the sample shapefiles into FOLDER (created when missing).
#include <cstdio>
#include <exception>
#include <filesystem>

#include "tools/SampleData.h"

// Exits with 2 on a wrong argument count, 1 when writing fails and 0 on success; only the written
// paths go to stdout.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make-sample FOLDER\n");
        return 2;
    }
    try {
        // WriteSample does not create the folder itself, so this comes first.
        std::filesystem::create_directories(argv[1]);
        for (const std::string& path : sample::WriteSample(argv[1]))
            std::printf("%s\n", path.c_str());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "make-sample: %s\n", e.what());
        return 1;
    }
    return 0;
}
