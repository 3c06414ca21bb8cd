// The table alone: the input is a .dbf, opened, walked from First to the end reading every
// field's value and text, walked back from Last, and closed. Failures of the platform
// hierarchy are the table's way of refusing a file or a value; anything else, a crash, a
// sanitizer report, a walk back that disagrees with the walk forward, a walk that visits more
// records than the file can hold (whatever its header claims) or a byte of the file written is
// a fault.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "FuzzInput.h"
#include "FuzzTraps.h"
#include "dbf/DBF.h"
#include "platform/rtl/Exceptions.h"

namespace {

void OpenWalkAndClose(const std::string& path, std::size_t size) {
    TDBF table;
    table.SetTableName(path);
    try {
        table.SetActive(true);
    } catch (const Exception&) {
        return;
    }
    const std::size_t bound = size;  // every record takes at least its deletion flag
    try {
        std::vector<int> forward, back;
        for (table.First(); !table.Eof(); table.Next()) {
            forward.push_back(table.RecNo());
            if (forward.size() > bound) {
                std::fprintf(stderr, "fuzz_dbf: more records than %zu bytes hold\n", size);
                std::abort();
            }
            for (int i = 0; i < table.FieldCount(); ++i) {
                const TField& field = table.Fields(i);
                try {
                    field.Value();
                    field.AsString();
                } catch (const Exception&) {
                    // One unreadable value; the rest of the record is still read.
                }
            }
        }
        for (table.Last(); !table.Bof(); table.Prior()) back.push_back(table.RecNo());
        if (std::vector<int>(back.rbegin(), back.rend()) != forward) {
            std::fprintf(stderr, "fuzz_dbf: %zu records forward, %zu back\n", forward.size(),
                         back.size());
            std::abort();
        }
    } catch (const Exception&) {}
    try {
        table.SetActive(false);
    } catch (const Exception&) {}
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static fuzz::TFuzzFolder folder;
    static const std::string path = folder.Path("table.dbf");

    fuzz::WriteBytes(path, data, size);
    {
        const fuzz::TTrappingHost trapping;
        fuzz::InPlugin([&] { OpenWalkAndClose(path, size); });
    }
    // Opened for writing, but only read: not a byte may change.
    std::ifstream in(path, std::ios::binary);
    if (std::string(std::istreambuf_iterator<char>(in), {}) !=
        std::string(reinterpret_cast<const char*>(data), size)) {
        std::fprintf(stderr, "fuzz_dbf: a table that was only read was written\n");
        std::abort();
    }
    return 0;
}
