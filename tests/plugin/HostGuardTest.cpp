// A host whose entries raise instead of returning, as a host built with another compiler
// raises its errors: with a Win32 structured exception on 32-bit Windows (RaiseException, or a
// fault in its code), with a C++ exception elsewhere. Whichever of the six entries raises,
// once or on every call, the run ends and returns to this process, which goes on normally: a
// refused point or part is skipped, a failed step of the run or of an import is shown.
#include <gmock/gmock.h>

#include <climits>
#include <limits>
#include <cstdio>
#include <stdexcept>

#include "host/FpuTraps.h"
#include "plugin/Run.h"
#include "tests/support/DialogFixture.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace {

using sample::TShape;
using sample::TShapeType;
using testsupport::PartVertexOffset;
using testsupport::TTempFolder;
using namespace testsupport::layout;

constexpr int kEvery = INT_MAX;

enum class THow {
    Raise,     // RaiseException with the host's own code, or a C++ exception
    Fault,     // a write through a null pointer
    MessFpu,   // another x87 control word and MXCSR, values left on the x87 stack, then Raise
    Overflow,  // a recursion that runs out of stack
};

// Calls of one entry, counted from 1, that raise.
struct TFailure {
    THostEntryIndex Entry = kHostEntryCount;
    int From = 0, Until = 0;
    THow How = THow::Raise;
};

#ifdef _WIN32
constexpr DWORD kHostCode = 0xE0484F53;
#endif

// The recording host behind a table whose six entries may raise before they forward.
TFailure gFailure;
int gCalls[kHostEntryCount];
THostServices gForward;
int* volatile gNowhere = nullptr;

#if defined(_WIN32) && defined(__i386__)
constexpr std::uint16_t kHostControlWord = 0x0C7F;  // single precision, round toward zero
constexpr std::uint32_t kHostMxcsr = 0xFF80;        // round toward zero, flush to zero

std::uint16_t ControlWord() {
    std::uint16_t cw;
    asm volatile("fnstcw %0" : "=m"(cw));
    return cw;
}
std::uint32_t Mxcsr() {
    std::uint32_t mxcsr;
    asm volatile("stmxcsr %0" : "=m"(mxcsr));
    return mxcsr;
}
// 0xFFFF when the x87 stack is empty.
std::uint16_t TagWord() {
    std::uint16_t env[14];
    asm volatile("fnstenv %0\n\tfldenv %0" : "=m"(env));
    return env[4];
}
void SetHostFpuModes() {
    asm volatile("fldcw %0\n\tldmxcsr %1" : : "m"(kHostControlWord), "m"(kHostMxcsr));
}
#endif

// A page of stack a call, as deep as it takes: no stack is that deep.
__attribute__((noinline)) int Recurse(volatile char* caller, unsigned depth) {
    volatile char frame[4096];
    frame[0] = char(caller ? caller[0] + 1 : 0);
    if (depth > (1u << 30)) return frame[0];
    return Recurse(frame, depth + 1) + frame[0];
}

[[noreturn]] void Fail(THow how) {
    switch (how) {
    case THow::Fault: *gNowhere = 1; break;
    case THow::Overflow: Recurse(nullptr, 0); break;
    case THow::MessFpu:
#if defined(_WIN32) && defined(__i386__)
        SetHostFpuModes();
        asm volatile("fld1\n\tfldpi");
#endif
        break;
    case THow::Raise: break;
    }
#ifdef _WIN32
    RaiseException(kHostCode, 0, 0, nullptr);
    std::abort();
#else
    throw std::runtime_error("host failure");
#endif
}

template <class Proc>
Proc Forward(THostEntryIndex entry) {
    return reinterpret_cast<Proc>(gForward.Entries[entry].Code);
}
void Enter(THostEntryIndex entry) {
    int call = ++gCalls[entry];
    if (entry == gFailure.Entry && call >= gFailure.From && call <= gFailure.Until)
        Fail(gFailure.How);
}

void ORV_STDCALL GetLandscapeInfoEntry(std::uint32_t context, TLandscapeInfo* info) {
    Enter(kGetLandscapeInfo);
    Forward<TGetLandscapeInfoProc>(kGetLandscapeInfo)(context, info);
}
void ORV_STDCALL GetLayerInfoEntry(std::uint32_t context, std::int32_t index, TLayerInfo* info) {
    Enter(kGetLayerInfo);
    Forward<TGetLayerInfoProc>(kGetLayerInfo)(context, index, info);
}
void ORV_STDCALL AddPolygonEntry(std::uint32_t context, TPolygonRecord* record) {
    Enter(kAddPolygon);
    Forward<TAddPolygonProc>(kAddPolygon)(context, record);
}
void ORV_STDCALL AddLineEntry(std::uint32_t context, TLineRecord* record) {
    Enter(kAddLine);
    Forward<TAddLineProc>(kAddLine)(context, record);
}
void ORV_STDCALL AddPointEntry(std::uint32_t context, TPointRecord* record) {
    Enter(kAddPoint);
    Forward<TAddPointProc>(kAddPoint)(context, record);
}
void ORV_STDCALL EndRunEntry(std::uint32_t context) {
    Enter(kEndRun);
    Forward<TEndRunProc>(kEndRun)(context);
}

#ifdef _WIN32
void* RegistrationHead() { return reinterpret_cast<void*>(__readfsdword(0)); }
#endif

// The text shown for a failure of the entry.
std::string Shown(const std::string& entry, THow how = THow::Raise) {
#ifdef _WIN32
    return entry + (how == THow::Fault      ? " raised exception C0000005"
                    : how == THow::Overflow ? " raised exception C00000FD"
                                            : " raised exception E0484F53");
#else
    return entry + " raised an exception: host failure";
#endif
}

class HostGuard : public ::testing::Test {
protected:
    void SetUp() override {
        ui_->Reset();
        sample::TDbfTable table{{{"ID", 'N', 4}}, {}};
        auto write = [&](const char* name, sample::TShapeFile file) {
            table.Rows.resize(file.Shapes.size(), {false, {"1"}});
            sample::WriteShapefile(dir_.Path(name), file, table);
            files_.push_back(dir_.Path(name) + ".shp");
        };
        write("points", {TShapeType::Point, {TShape{{{{1, 1}}}}, TShape{{{{0.1, 0.1}}}}}});
        // A record of two parts, then one of one part; the counts tell the parts apart.
        write("lines", {TShapeType::PolyLine,
                        {TShape{{{{0, 0}, {1, 1}}, {{2, 2}, {3, 3}, {4, 4}}}},
                         TShape{{{{0, 0}, {1, 0}, {1, 1}, {0, 1}}}}}});
        write("rings", {TShapeType::Polygon,
                        {TShape{{{{0, 0}, {0, 4}, {4, 4}, {0, 0}},
                                 {{1, 1}, {1, 2}, {2, 2}, {2, 1}, {1, 1}}}}}});
    }
    void TearDown() override {
        gFailure = {};
        ui_->Reset();
    }

    // One run that imports the files in turn, with calls `failure` raising; each export
    // checked by traps_ where the case sets it.
    std::int32_t Run(TFailure failure, std::function<void()> afterImports = nullptr) {
        host_ = std::make_unique<TRecordingHost>(THostDescription{});
        host_->OnCall = onCall_;
        if (traps_) host_->OnEnter = [this](const char* entry) { traps_->InEntry(entry); };
        gForward = host_->Services();
        THostServices services = gForward;
        auto serve = [&](THostEntryIndex entry, auto code) {
            services.Entries[entry].Code = reinterpret_cast<void*>(code);
        };
        serve(kGetLandscapeInfo, &GetLandscapeInfoEntry);
        serve(kGetLayerInfo, &GetLayerInfoEntry);
        serve(kAddPolygon, &AddPolygonEntry);
        serve(kAddLine, &AddLineEntry);
        serve(kAddPoint, &AddPointEntry);
        serve(kEndRun, &EndRunEntry);
        std::fill(std::begin(gCalls), std::end(gCalls), 0);
        gFailure = failure;
        counts_.clear();
        ui_->ClearMessageBoxes();
        Checked("InitPlugin", [&] { InitPlugin(&services); });
        ui_->SetModalDriver([this, afterImports](TForm&) {
            for (const std::string& file : files_) {
                ui_->QueueOpenDialogResult(file);
                FArcview->SHPFileButton->Click();
                FArcview->ImportButton->Click();
                counts_.push_back(FArcview->ImportCountEdit->Text());
            }
            if (afterImports) afterImports();
        });
#ifdef _WIN32
        void* head = RegistrationHead();
#endif
        std::int32_t result = 0;
        Checked("RunPlugin", [&] { result = RunPlugin(); });
#ifdef _WIN32
        EXPECT_EQ(RegistrationHead(), head) << "a registration record was left behind";
#endif
        gFailure = {};
        return result;
    }
    template <class F>
    void Checked(const char* exportName, F&& call) {
        if (traps_) traps_->BeforeExport();
        call();
        if (traps_) traps_->AfterExport(exportName);
    }
    // One more file imported after the fixture's, with a table of two rows.
    void AddFile(const std::string& name, const std::vector<std::uint8_t>& shp) {
        sample::WriteFile(dir_.Path(name + ".shp"), shp);
        sample::WriteFile(dir_.Path(name + ".dbf"),
                          sample::DbfBytes({{{"ID", 'N', 4}}, {{false, {"1"}}, {false, {"2"}}}}));
        files_.push_back(dir_.Path(name + ".shp"));
    }
    std::vector<std::string> Calls() const {
        std::vector<std::string> calls;
        for (const THostCall& call : host_->Calls()) {
            char text[64];
            if (call.Entry == "AddPoint")
                std::snprintf(text, sizeof text, "AddPoint %g", call.X);
            else if (call.Entry == "AddLine" || call.Entry == "AddPolygon")
                std::snprintf(text, sizeof text, "%s %zu", call.Entry.c_str(),
                              call.Vertices.size());
            else
                std::snprintf(text, sizeof text, "%s", call.Entry.c_str());
            calls.push_back(text);
        }
        return calls;
    }

    TTempFolder dir_;
    std::vector<std::string> files_;
    THeadlessBackend* ui_ = &THeadlessBackend::Install();
    std::unique_ptr<TRecordingHost> host_;
    std::vector<std::string> counts_;
    std::function<void(const THostCall&)> onCall_;
    TFpuTraps* traps_ = nullptr;
};

const std::vector<std::string> kWholeRun{
    "GetLandscapeInfo", "GetLayerInfo", "GetLayerInfo", "AddPoint 1", "AddPoint 0.1",
    "GetLayerInfo",     "AddLine 2",    "AddLine 3",    "AddLine 4",  "GetLayerInfo",
    "AddPolygon 4",     "AddPolygon 5", "EndRun"};

// The whole run, with the calls of the files a case adds before EndRun.
std::vector<std::string> WholeRunThen(const std::vector<std::string>& added) {
    std::vector<std::string> calls = kWholeRun;
    calls.insert(calls.end() - 1, added.begin(), added.end());
    return calls;
}

std::vector<std::string> Without(std::vector<std::string> calls, std::vector<std::string> left) {
    for (const std::string& call : left) calls.erase(std::find(calls.begin(), calls.end(), call));
    return calls;
}

struct TCase {
    const char* Name;
    TFailure Failure;
    std::int32_t Result;
    std::vector<std::string> Shown;   // the message boxes
    std::vector<std::string> Counts;  // the count field after each of the three imports
    std::vector<std::string> Calls;   // what the host took
};

const std::vector<std::string> kCompleted(3, "Completed");

std::vector<TCase> Cases() {
    std::vector<TCase> cases = {
        {"LandscapeInfo", {kGetLandscapeInfo, 1, kEvery}, 0, {Shown("GetLandscapeInfo")}, {}, {}},
        {"FirstLayerOfTheList",
         {kGetLayerInfo, 1, 1},
         0,
         {Shown("GetLayerInfo")},
         {},
         {"GetLandscapeInfo"}},
        {"EveryLayer",
         {kGetLayerInfo, 1, kEvery},
         0,
         {Shown("GetLayerInfo")},
         {},
         {"GetLandscapeInfo"}},
        {"LayerOfTheSecondImport",
         {kGetLayerInfo, 3, 3},
         1,
         {Shown("GetLayerInfo")},
         {"Completed", "", "Completed"},
         {"GetLandscapeInfo", "GetLayerInfo", "GetLayerInfo", "AddPoint 1", "AddPoint 0.1",
          "GetLayerInfo", "AddPolygon 4", "AddPolygon 5", "EndRun"}},
        {"LayerOfEveryImport",
         {kGetLayerInfo, 2, kEvery},
         1,
         std::vector<std::string>(3, Shown("GetLayerInfo")),
         {"", "", ""},
         {"GetLandscapeInfo", "GetLayerInfo", "EndRun"}},
        {"FirstPoint", {kAddPoint, 1, 1}, 1, {}, kCompleted, Without(kWholeRun, {"AddPoint 1"})},
        {"EveryPoint",
         {kAddPoint, 1, kEvery},
         1,
         {},
         kCompleted,
         Without(kWholeRun, {"AddPoint 1", "AddPoint 0.1"})},
        {"FirstPartOfALine",
         {kAddLine, 1, 1},
         1,
         {},
         kCompleted,
         Without(kWholeRun, {"AddLine 2"})},
        {"EveryLinePart",
         {kAddLine, 1, kEvery},
         1,
         {},
         kCompleted,
         Without(kWholeRun, {"AddLine 2", "AddLine 3", "AddLine 4"})},
        {"FirstRing", {kAddPolygon, 1, 1}, 1, {}, kCompleted, Without(kWholeRun, {"AddPolygon 4"})},
        {"EveryRing",
         {kAddPolygon, 1, kEvery},
         1,
         {},
         kCompleted,
         Without(kWholeRun, {"AddPolygon 4", "AddPolygon 5"})},
        {"EndRun",
         {kEndRun, 1, kEvery},
         0,
         {Shown("EndRun")},
         kCompleted,
         Without(kWholeRun, {"EndRun"})},
    };
#ifdef _WIN32
    cases.push_back({"FaultInAPoint",
                     {kAddPoint, 1, 1, THow::Fault},
                     1,
                     {},
                     kCompleted,
                     Without(kWholeRun, {"AddPoint 1"})});
    cases.push_back({"FaultInTheLayerOfAnImport",
                     {kGetLayerInfo, 2, 2, THow::Fault},
                     1,
                     {Shown("GetLayerInfo", THow::Fault)},
                     {"", "Completed", "Completed"},
                     Without(kWholeRun, {"GetLayerInfo", "AddPoint 1", "AddPoint 0.1"})});
    // Each overflow uses up the stack's guard page, which the guard puts back: the second and
    // the third in one run are caught like the first, and so is every one of the cases after.
    cases.push_back({"OverflowInEveryPoint",
                     {kAddPoint, 1, kEvery, THow::Overflow},
                     1,
                     {},
                     kCompleted,
                     Without(kWholeRun, {"AddPoint 1", "AddPoint 0.1"})});
    cases.push_back({"OverflowInEveryLinePart",
                     {kAddLine, 1, kEvery, THow::Overflow},
                     1,
                     {},
                     kCompleted,
                     Without(kWholeRun, {"AddLine 2", "AddLine 3", "AddLine 4"})});
    cases.push_back({"OverflowInTheLayerOfEveryImport",
                     {kGetLayerInfo, 2, kEvery, THow::Overflow},
                     1,
                     std::vector<std::string>(3, Shown("GetLayerInfo", THow::Overflow)),
                     {"", "", ""},
                     {"GetLandscapeInfo", "GetLayerInfo", "EndRun"}});
#endif
    return cases;
}

void PrintTo(const TCase& c, std::ostream* os) { *os << c.Name; }

class RaisingHost : public HostGuard, public ::testing::WithParamInterface<TCase> {};

TEST_P(RaisingHost, IsContainedAndTheNextRunIsWhole) {
    const TCase& c = GetParam();
    EXPECT_EQ(Run(c.Failure), c.Result);
    EXPECT_EQ(ui_->MessageBoxes(), c.Shown);
    EXPECT_EQ(counts_, c.Counts);
    EXPECT_EQ(Calls(), c.Calls);
    EXPECT_EQ(FArcview, nullptr);

    EXPECT_EQ(Run({}), 1);
    EXPECT_TRUE(ui_->MessageBoxes().empty());
    EXPECT_EQ(Calls(), kWholeRun);
}

INSTANTIATE_TEST_SUITE_P(Entries, RaisingHost, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return std::string(info.param.Name); });

// A host with floating-point exceptions unmasked, as the hosts of the most common Windows
// component library run, is not ended by bad data: a NaN point, a vertex beyond float range
// and, only shown, bounds that are a signalling NaN. It finds its own modes in every entry,
// also after an export it called from inside one, and gets its environment back exactly from
// every export, though the plug-in's work raised flags of every kind.
TEST_F(HostGuard, AHostWithUnmaskedExceptionsIsNotEndedAndGetsItsEnvironmentBack) {
    auto nanPoints =
        sample::ShpBytes({TShapeType::Point, {TShape{{{{1, 1}}}}, TShape{{{{2, 2}}}}}});
    // The high word of the first point's X, and MinX a signalling NaN.
    sample::PatchI32LE(nanPoints, sample::ShpRecordOffset(nanPoints, 0) + kPointXAt + 4,
                       0x7FF80000);
    sample::PatchI32LE(nanPoints, kMinXAt, 1);
    sample::PatchI32LE(nanPoints, kMinXAt + 4, 0x7FF00000);
    AddFile("nan", nanPoints);
    auto huge = sample::ShpBytes({TShapeType::PolyLine, {TShape{{{{0, 0}, {1, 1}}}}}});
    sample::PatchF64LE(huge, PartVertexOffset(sample::ShpRecordOffset(huge, 0), 1, 1) + 8,
                       -1e39);  // the second vertex's Y
    AddFile("huge", huge);

    TFpuTraps traps;
    traps_ = &traps;
    onCall_ = [&](const THostCall& call) {
        if (call.Entry != "EndRun") return;
        char name[32];
        std::int32_t kind;
        Checked("DescribePlugin", [&] { DescribePlugin(name, &kind); });
        traps.InEntry("EndRun, after DescribePlugin,");
    };
    EXPECT_EQ(Run({}), 1);
    traps_ = nullptr;
    EXPECT_EQ(traps.Problem(), "");
    EXPECT_EQ(Calls(), WholeRunThen({"GetLayerInfo", "AddPoint 2", "GetLayerInfo", "AddLine 2"}));
    EXPECT_EQ(host_->Calls()[host_->Calls().size() - 2].Vertices[1].Y, 0.0f);
}

// A host that calls the exports with every exception masked, as most do, but whose entries
// unmask invalid operation, zero divide and overflow as they start, as the runtime of the most
// common Windows component library does where it resets its modes, and compute at once: a flag
// that the plug-in's work on a NaN point, a NaN vertex or NaN and denormal bounds left raised
// would end the entry right there. The guard switches no mode for such a host; every entry
// still finds the x87 status word clean and the host's own MXCSR, and the run loses nothing.
TEST_F(HostGuard, AHostWhoseEntriesUnmaskExceptionsFindsNoFlagOfThePlugins) {
    auto points = sample::ShpBytes({TShapeType::Point, {TShape{{{{1, 1}}}}, TShape{{{{2, 2}}}}}});
    const double kNaN = std::numeric_limits<double>::quiet_NaN();
    sample::PatchF64LE(points, sample::ShpRecordOffset(points, 0) + kPointXAt, kNaN);
    sample::PatchF64LE(points, kMinXAt, kNaN);
    sample::PatchF64LE(points, kMinXAt + 24, std::numeric_limits<double>::denorm_min());  // MaxY
    AddFile("nan", points);
    auto line = sample::ShpBytes({TShapeType::PolyLine, {TShape{{{{0, 0}, {1, 1}, {2, 2}}}}}});
    sample::PatchF64LE(line, PartVertexOffset(sample::ShpRecordOffset(line, 0), 1, 1), kNaN);
    AddFile("nanline", line);

    TFpuTraps traps(TFpuTraps::kInEntries);
    traps_ = &traps;
    EXPECT_EQ(Run({}), 1);
    traps_ = nullptr;
    EXPECT_EQ(traps.Problem(), "");
    EXPECT_EQ(ui_->MessageBoxes(), std::vector<std::string>{});
    EXPECT_EQ(Calls(), WholeRunThen({"GetLayerInfo", "AddPoint 2", "GetLayerInfo", "AddLine 3"}));
    EXPECT_EQ(host_->Calls()[host_->Calls().size() - 2].Vertices[1].X, 0.0f);
}

#if defined(_WIN32) && defined(__i386__)
// The host's floating-point modes and its abandoned x87 values stay behind the boundary: the
// next point is narrowed in our modes (0.1 rounds up to the nearest float, not down), and so is
// everything after the import. A host that returns normally with other modes gets them reset too.
TEST_F(HostGuard, TheHostsFpuStateDoesNotOutliveItsCall) {
    const std::uint16_t controlWord = ControlWord();
    const std::uint32_t mxcsr = Mxcsr();
    std::vector<std::uint32_t> after;
    EXPECT_EQ(Run({kAddPoint, 1, 1, THow::MessFpu},
                  [&] {
                      after = {ControlWord(), Mxcsr(), TagWord()};
                  }),
              1);
    EXPECT_EQ(after, (std::vector<std::uint32_t>{controlWord, mxcsr, 0xFFFF}));
    ASSERT_EQ(Calls(), Without(kWholeRun, {"AddPoint 1"}));
    EXPECT_EQ(host_->Calls()[3].X, 0.1f);
    EXPECT_EQ(host_->Calls()[3].Y, 0.1f);

    // Every call of AddPoint changes the modes and returns.
    gForward = host_->Services();
    THostServices services = gForward;
    services.Entries[kAddPoint].Code =
        reinterpret_cast<void*>(+[](std::uint32_t context, TPointRecord* record) ORV_STDCALL {
            SetHostFpuModes();
            Forward<TAddPointProc>(kAddPoint)(context, record);
        });
    host_->ClearCalls();
    InitHostServices(services);
    PointRecord().X = 1;
    HostAddPoint();
    EXPECT_EQ(ControlWord(), controlWord);
    EXPECT_EQ(Mxcsr(), mxcsr);
}

// An exception that our own code raises outside a host call passes by the guard: here it
// reaches the process's last handler, which lets it continue.
TEST_F(HostGuard, AnExceptionOfOurOwnIsNotTakenForTheHosts) {
    constexpr DWORD kOwnCode = 0xE04F574E;
    static int seen = 0;
    seen = 0;
    LPTOP_LEVEL_EXCEPTION_FILTER previous =
        SetUnhandledExceptionFilter([](EXCEPTION_POINTERS* e) WINAPI -> LONG {
            if (e->ExceptionRecord->ExceptionCode != kOwnCode) return EXCEPTION_CONTINUE_SEARCH;
            ++seen;
            return EXCEPTION_CONTINUE_EXECUTION;
        });
    EXPECT_EQ(Run({kAddPoint, 1, 1}, [] { RaiseException(kOwnCode, 0, 0, nullptr); }), 1);
    SetUnhandledExceptionFilter(previous);
    EXPECT_EQ(seen, 1);
    EXPECT_EQ(Calls(), Without(kWholeRun, {"AddPoint 1"}));
}
#endif

}  // namespace
