#pragma once
// Helpers of the table tests: byte-built fixtures (DbfBuilder.h), private temporary folders,
// reading a file back, and a table that opens up its layout and operations.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "dbf/DBF.h"
#include "tests/dbf/DbfBuilder.h"

namespace dbftest {

inline std::string ReadFile(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// A file path private to the running test, removed with the fixture.
class TempDir {
public:
    TempDir() {
        auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string("orv_dbf_") + info->test_suite_name() + "_" + info->name();
        for (char& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
        dir_ = std::filesystem::temp_directory_path() / name;
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    std::string Path(const std::string& file) const { return (dir_ / file).string(); }

private:
    std::filesystem::path dir_;
};

// Opens up the table's layout and its framework operations for tests.
class ProbeDBF : public TDBF {
public:
    using TDBF::CurrentIndex;
    using TDBF::DataStart;
    using TDBF::FetchRecord;
    using TDBF::MoveAfterLast;
    using TDBF::MoveBeforeFirst;
    using TDBF::MoveToBookmark;
    using TDBF::NewRecordBuffer;
    using TDBF::DisposeRecordBuffer;
    using TDBF::ReadFieldValue;
    using TDBF::RecordLength;
    using TDBF::RecordNumber;
    using TDBF::RecordTotal;
    using TDBF::TotalRecords;
    using TDBF::WriteFieldValue;
    using TDBF::ActiveBuffer;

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
