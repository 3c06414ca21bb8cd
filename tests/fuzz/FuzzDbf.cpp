// The table alone: the input is a .dbf, opened, walked from First to the end reading every
// field's value and text, and closed. Failures of the platform hierarchy are the table's way
// of refusing a file or a value; anything else, a crash or a sanitizer report is a fault.
//
// A header may claim far more records than the file holds; those past the end read as blank
// records, so a walk over a claimed two billion of them takes many minutes and tells nothing
// new. The walk stops once it is well past every record the file can hold.
#include <cstddef>
#include <cstdint>
#include <string>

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
    try {
        std::size_t steps = size + 16;  // every record takes at least its deletion flag
        for (table.First(); !table.Eof() && steps-- > 0; table.Next()) {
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
    } catch (const Exception&) {
    }
    try {
        table.SetActive(false);
    } catch (const Exception&) {
    }
    return 0;
}
