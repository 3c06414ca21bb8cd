// Files as users have them: tables they may not write and files that other programs hold open.
// Each case probes, lists and imports every sample layer, which must arrive whole.
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>

#include "tests/support/DialogFixture.h"
#include "tools/SampleData.h"

#ifdef _WIN32
#include <windows.h>

#include "platform/rtl/FileStream.h"
#else
#include <fcntl.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace {

using namespace testsupport;

const std::string kE0117 = "E0117 Error opening ArcView dbf file";

using TRecordingCounts = TRecordingHost::TCounts;

// What a layer of the sample must deliver when imported whole.
TRecordingCounts Expected(const sample::TSampleLayer& layer) {
    TRecordingCounts counts;
    for (const sample::TShape& shape : layer.Shapes.Shapes)
        for (const auto& part : shape.Parts) {
            if (layer.Shapes.Kind == sample::TShapeType::Point) ++counts.Points;
            if (layer.Shapes.Kind == sample::TShapeType::PolyLine) ++counts.Lines;
            if (layer.Shapes.Kind == sample::TShapeType::Polygon) ++counts.Polygons;
            if (layer.Shapes.Kind != sample::TShapeType::Point)
                counts.Vertices += static_cast<long long>(part.size());
        }
    return counts;
}

std::string Describe(const TRecordingCounts& c) {
    std::ostringstream out;
    out << c.Points << " points, " << c.Lines << " lines, " << c.Polygons << " polygons, "
        << c.Vertices << " vertices";
    return out.str();
}

// Something that keeps a file from being used as the plug-in first tries to; undone on
// destruction.
using THold = std::shared_ptr<void>;

#ifdef _WIN32

// Another program's handle on the file, with its access and share mode.
THold HeldOpen(const std::string& path, DWORD access, DWORD share) {
    HANDLE h = CreateFileW(rtl::WidePath(path).c_str(), access, share, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    EXPECT_NE(h, INVALID_HANDLE_VALUE) << path << ": error " << GetLastError();
    return THold(h, [](HANDLE held) {
        if (held != INVALID_HANDLE_VALUE) CloseHandle(held);
    });
}

THold ReadOnlyAttribute(const std::string& path) {
    const std::wstring wide = rtl::WidePath(path);
    EXPECT_TRUE(SetFileAttributesW(wide.c_str(), FILE_ATTRIBUTE_READONLY)) << path;
    return THold(new std::wstring(wide), [](std::wstring* w) {
        SetFileAttributesW(w->c_str(), FILE_ATTRIBUTE_NORMAL);
        delete w;
    });
}

#else

// Another program's advisory lock on the file.
THold Locked(const std::string& path, int operation) {
    const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    EXPECT_GE(fd, 0) << path;
    EXPECT_EQ(::flock(fd, operation | LOCK_NB), 0) << path;
    return THold(new int(fd), [](int* held) {
        ::close(*held);
        delete held;
    });
}

#endif

using THolder = std::function<std::vector<THold>(const std::string& base)>;

class SharedFiles : public DialogFixture {
protected:
    void SetUp() override {
        DialogFixture::SetUp();
        sample::WriteSample(dir_.Folder());
    }

    std::string Base(const std::string& layer) const { return dir_.Path(layer) + "."; }

    // Probes, lists the first column and imports all of each sample layer of `folder` (the
    // case's own by default); what went wrong, or nothing. Also run by a child process, so no
    // gtest assertions: a plain text.
    std::string ImportEveryLayer(const THolder& hold = nullptr, std::string folder = "") {
        if (folder.empty()) folder = dir_.Folder();
        std::string problems;
        for (const sample::TSampleLayer& layer : sample::SampleLayers()) {
            const std::string base = (std::filesystem::path(folder) / layer.Name).string() + ".";
            std::vector<THold> holds = hold ? hold(base) : std::vector<THold>{};
            std::vector<std::string> files;
            for (const char* extension : {"shp", "shx", "dbf"})
                files.push_back(ReadFile(base + extension));
            ui_->ClearMessageBoxes();
            host_.ClearCalls();
            const TRecordingCounts before = host_.GetCounts();

            Choose(base + "shp");
            const auto& columns = form_.SelectColCombo->Items();
            if (columns.size() != layer.Table.Columns.size() + 1)
                problems +=
                    layer.Name + ": " + std::to_string(columns.size()) + " columns listed; ";
            if (columns.size() > 1) {
                form_.SelectColCombo->SelectByUser(1);
                if (form_.SelectValueCombo->Items().empty())
                    problems += layer.Name + ": no values listed; ";
            }
            form_.SelectColCombo->SelectByUser(0);
            form_.ImportButton->Click();

            if (!Boxes().empty()) problems += layer.Name + ": message " + Boxes().front() + "; ";
            if (form_.ImportCountEdit->Text() != "Completed")
                problems += layer.Name + ": count shows " + form_.ImportCountEdit->Text() + "; ";
            TRecordingCounts got = host_.GetCounts();
            got.Points -= before.Points;
            got.Lines -= before.Lines;
            got.Polygons -= before.Polygons;
            got.Vertices -= before.Vertices;
            if (Describe(got) != Describe(Expected(layer)))
                problems += layer.Name + ": " + Describe(got) + " arrived, not " +
                            Describe(Expected(layer)) + "; ";
            holds.clear();
            int i = 0;
            for (const char* extension : {"shp", "shx", "dbf"})
                if (ReadFile(base + extension) != files[std::size_t(i++)])
                    problems += layer.Name + ": " + extension + " changed; ";
        }
        return problems;
    }

    // The sample tables with a header that states no record length, which a table read in any
    // mode leaves as it is.
    void ZeroRecordLengths() {
        for (const sample::TSampleLayer& layer : sample::SampleLayers()) {
            std::fstream f(Base(layer.Name) + "dbf",
                           std::ios::in | std::ios::out | std::ios::binary);
            f.seekp(10);
            f.write("\0\0", 2);
        }
    }
};

TEST_F(SharedFiles, TablesWhoseHeadersStateNoRecordLengthImportWholeAndStayAsTheyAre) {
    ZeroRecordLengths();
    EXPECT_EQ(ImportEveryLayer(), "");
}

// A second process, another host say, that probes, lists and imports the same files while
// this one's import holds them open.

constexpr const char* kFirstProcessFolder = "ORV_FIRST_PROCESS_FOLDER";

// This test program again, running only the second process's case; its exit code, and its
// output in `output`.
int RunSecondProcess(const std::string& folder, const std::string& output) {
#ifdef _WIN32
    SetEnvironmentVariableW(rtl::WidePath(kFirstProcessFolder).c_str(),
                            rtl::WidePath(folder).c_str());
    wchar_t program[MAX_PATH];
    GetModuleFileNameW(nullptr, program, MAX_PATH);
    std::wstring command = L"\"" + std::wstring(program) + L"\" --gtest_filter=SecondProcess.*";
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE out = CreateFileW(rtl::WidePath(output).c_str(), GENERIC_WRITE, FILE_SHARE_READ,
                             &inherit, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = startup.hStdError = out;
    PROCESS_INFORMATION process{};
    const bool started = CreateProcessW(program, command.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                        nullptr, &startup, &process);
    CloseHandle(out);
    SetEnvironmentVariableW(rtl::WidePath(kFirstProcessFolder).c_str(), nullptr);
    if (!started) return -1;
    DWORD code = DWORD(-2);
    if (WaitForSingleObject(process.hProcess, 120000) == WAIT_OBJECT_0)
        GetExitCodeProcess(process.hProcess, &code);
    else
        TerminateProcess(process.hProcess, code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return int(code);
#else
    ::setenv(kFirstProcessFolder, folder.c_str(), 1);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    char program[] = "/proc/self/exe", filter[] = "--gtest_filter=SecondProcess.*";
    char* argv[] = {program, filter, nullptr};
    pid_t child = -1;
    const int failed = ::posix_spawn(&child, program, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::unsetenv(kFirstProcessFolder);
    int status = 0;
    if (failed || ::waitpid(child, &status, 0) != child) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -2;
#endif
}

TEST_F(SharedFiles, ASecondProcessImportsWholeWhileTheFirstImports) {
    const std::string output = dir_.Path("second-process.txt");
    std::optional<int> secondProcess;
    host_.OnCall = [&](const THostCall& call) {
        if (call.Entry == "AddLine" && !secondProcess)
            secondProcess = RunSecondProcess(dir_.Folder(), output);
    };
    EXPECT_EQ(ImportEveryLayer(), "");
    host_.OnCall = nullptr;
    // Its one case ran and passed: a filter that matched nothing would exit with 0 as well.
    EXPECT_EQ(secondProcess, 0) << ReadFile(output);
    EXPECT_NE(ReadFile(output).find("[  PASSED  ] 1 test."), std::string::npos) << ReadFile(output);
}

// The second process: registered only when the case above starts this program again.
class SecondProcess : public SharedFiles {
public:
    void TestBody() override {
        EXPECT_EQ(ImportEveryLayer(nullptr, std::getenv(kFirstProcessFolder)), "");
    }
};

const bool kSecondProcessRegistered = [] {
    if (std::getenv(kFirstProcessFolder))
        ::testing::RegisterTest("SecondProcess", "ImportsTheFirstProcessesFiles", nullptr, nullptr,
                                __FILE__, __LINE__, [] { return new SecondProcess; });
    return true;
}();

struct THoldCase {
    const char* Name;
    THolder Hold;
};

void PrintTo(const THoldCase& c, std::ostream* out) { *out << c.Name; }

class HeldFiles : public SharedFiles, public ::testing::WithParamInterface<THoldCase> {};

TEST_P(HeldFiles, ImportWhole) { EXPECT_EQ(ImportEveryLayer(GetParam().Hold), ""); }

#ifdef _WIN32

THolder HoldTable(DWORD access, DWORD share) {
    return [=](const std::string& base) {
        return std::vector<THold>{HeldOpen(base + "dbf", access, share)};
    };
}

constexpr DWORD kReadWrite = GENERIC_READ | GENERIC_WRITE;

INSTANTIATE_TEST_SUITE_P(
    Cases, HeldFiles,
    ::testing::Values(
        THoldCase{"TableHeldByAReaderDenyingWrites", HoldTable(GENERIC_READ, FILE_SHARE_READ)},
        THoldCase{"TableHeldByAWriterSharingRead", HoldTable(kReadWrite, FILE_SHARE_READ)},
        THoldCase{"TableHeldSharingReadAndWrite",
                  HoldTable(kReadWrite, FILE_SHARE_READ | FILE_SHARE_WRITE)},
        THoldCase{"TableHeldSharingReadWriteAndDelete",
                  HoldTable(kReadWrite, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE)},
        THoldCase{"EveryFileHeldByAWriterSharingRead",
                  [](const std::string& base) {
                      std::vector<THold> holds;
                      for (const char* extension : {"shp", "shx", "dbf"})
                          holds.push_back(
                              HeldOpen(base + extension, GENERIC_WRITE, FILE_SHARE_READ));
                      return holds;
                  }}),
    [](const auto& info) { return std::string(info.param.Name); });

// Wine keeps the attribute as the file's Unix write permission, which does not bind root.
bool ReadOnlyAttributeBindsThisUser(const std::string& folder) {
    const std::string path = folder + "\\attribute-check";
    sample::WriteFile(path, {0});
    THold attribute = ReadOnlyAttribute(path);
    HANDLE h = CreateFileW(rtl::WidePath(path).c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return true;
    CloseHandle(h);
    return false;
}

// Every file has the read-only attribute, and the tables' headers state no record length:
// nothing may be written, and nothing is.
TEST_F(SharedFiles, ReadOnlyAttributeFilesImportWholeAndStayAsTheyAre) {
    if (!ReadOnlyAttributeBindsThisUser(dir_.Folder()))
        GTEST_SKIP() << "the read-only attribute does not keep this user from writing";
    ZeroRecordLengths();
    EXPECT_EQ(ImportEveryLayer([](const std::string& base) {
                  std::vector<THold> holds;
                  for (const char* extension : {"shp", "shx", "dbf"})
                      holds.push_back(ReadOnlyAttribute(base + extension));
                  return holds;
              }),
              "");
}

TEST_F(SharedFiles, ATableHeldWithoutSharingGivesE0117) {
    const std::string base = Base("roads");
    THold held = HeldOpen(base + "dbf", GENERIC_READ, 0);
    Choose(base + "shp");
    EXPECT_EQ(Boxes(), std::vector<std::string>{kE0117});
    EXPECT_EQ(form_.SelectColCombo->Items(), std::vector<std::string>{});
}

#else

THolder LockEach(std::vector<const char*> extensions, int operation) {
    return [=](const std::string& base) {
        std::vector<THold> holds;
        for (const char* extension : extensions)
            holds.push_back(Locked(base + extension, operation));
        return holds;
    };
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HeldFiles,
    ::testing::Values(THoldCase{"TableLockedShared", LockEach({"dbf"}, LOCK_SH)},
                      THoldCase{"TableLockedExclusively", LockEach({"dbf"}, LOCK_EX)},
                      THoldCase{"EveryFileLockedExclusively",
                                LockEach({"shp", "shx", "dbf"}, LOCK_EX)}),
    [](const auto& info) { return std::string(info.param.Name); });

// A user who may read the files but not write them, as with data that a package installed:
// root owns them, and the import runs as nobody. Without root the files are made read-only,
// which binds their owner as well.
TEST_F(SharedFiles, AUserWhoMayNotWriteImportsWholeAndChangesNothing) {
    ZeroRecordLengths();
    if (::geteuid() != 0) {
        for (const sample::TSampleLayer& layer : sample::SampleLayers())
            for (const char* extension : {"shp", "shx", "dbf"})
                ::chmod((Base(layer.Name) + extension).c_str(), 0444);
        EXPECT_EQ(ImportEveryLayer(), "");
        return;
    }
    EXPECT_EXIT(
        {
            constexpr uid_t kNobody = 65534;
            if (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) std::_Exit(2);
            const int probe = ::open((Base("roads") + "dbf").c_str(), O_RDWR);
            if (probe >= 0) std::_Exit(3);  // not the user this case is about
            const std::string problems = ImportEveryLayer();
            std::fprintf(stderr, "%s\n", problems.c_str());
            std::_Exit(problems.empty() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

#endif

}  // namespace
