#pragma once
// Helpers of the table tests: byte-built fixtures and private folders (tests/support),
// reading a file back (ReadFile), and a table that opens up its layout and operations.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "dbf/DBF.h"
#include "tests/support/Raises.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestFiles.h"

namespace dbftest {

using namespace testsupport;

// Opens up the table's layout and its framework operations for tests.
class ProbeDBF : public TDBF {
public:
    using TDBF::ActiveBuffer;
    using TDBF::CurrentIndex;
    using TDBF::DataStart;
    using TDBF::DisposeRecordBuffer;
    using TDBF::FetchRecord;
    using TDBF::MoveAfterLast;
    using TDBF::MoveBeforeFirst;
    using TDBF::MoveToBookmark;
    using TDBF::NewRecordBuffer;
    using TDBF::ReadFieldValue;
    using TDBF::RecordLength;
    using TDBF::RecordNumber;
    using TDBF::RecordTotal;
    using TDBF::TotalRecords;
    using TDBF::WriteFieldValue;

    std::string Current() const {  // the current record's bytes as the buffer holds them
        TRecordBuffer b = ActiveBuffer();
        return b ? std::string(reinterpret_cast<const char*>(b), std::size_t(RecordLength())) : "";
    }
};

// Record numbers visited walking from First to the end.
inline std::vector<int> Walk(ProbeDBF& t) {
    std::vector<int> seen;
    for (t.First(); !t.Eof(); t.Next()) seen.push_back(t.RecNo());
    return seen;
}

}  // namespace dbftest
