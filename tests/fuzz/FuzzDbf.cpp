// The table alone: the input is a .dbf, opened, walked from First to the end reading every
// field's value and text, walked back from Last, and closed. Failures of the platform
// hierarchy are the table's way of refusing a file or a value; anything else, a crash, a
// sanitizer report or a walk back that disagrees with the walk forward is a fault.
//
// A header may claim far more records than the file holds; those past the end read as blank
// records, so a walk over a claimed two billion of them takes many minutes and tells nothing
// new. The walks stop once they are well past every record the file can hold.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "FuzzInput.h"
#include "dbf/DBF.h"
#include "platform/rtl/Exceptions.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static fuzz::TFuzzFolder folder;
    static const std::string path = folder.Path("table.dbf");

    fuzz::WriteBytes(path, data, size);
    TDBF table;
    table.SetTableName(path);
    try {
        table.SetActive(true);
    } catch (const Exception&) {
        return 0;
    }
    const std::size_t bound = size + 16;  // every record takes at least its deletion flag
    try {
        std::vector<int> forward, back;
        std::size_t steps = bound;
        for (table.First(); !table.Eof() && steps > 0; table.Next(), --steps) {
            forward.push_back(table.RecNo());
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
        if (steps > 0) {
            for (table.Last(); !table.Bof(); table.Prior()) back.push_back(table.RecNo());
            if (std::vector<int>(back.rbegin(), back.rend()) != forward) {
                std::fprintf(stderr, "fuzz_dbf: %zu records forward, %zu back\n", forward.size(),
                             back.size());
                std::abort();
            }
        }
    } catch (const Exception&) {
    }
    try {
        table.SetActive(false);
    } catch (const Exception&) {
    }
    return 0;
}
