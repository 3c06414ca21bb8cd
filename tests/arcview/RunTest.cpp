// The three exports and the run, on the headless toolkit against the recording host.
#include <cstring>

#include "platform/rtl/Exceptions.h"
#include "plugin/Run.h"
#include "plugin/WinReg.h"
#include "tests/support/DialogFixture.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace {

using namespace testsupport;

// Runs the plugin's exports in the order a host uses them, InitPlugin and then RunPlugin, with a
// recording host on one side and a scripted user on the other. A modal driver stands in for the
// user: it is called while the dialog is up, acts on it through the global FArcview, and the
// dialog closes once it returns. The tests then compare the return value, the recorded host calls
// and the message boxes. The fixture keeps the host after the run so that its calls can still be
// read, and resets the headless backend around each test.
class PluginRun : public ::testing::Test {
protected:
    void SetUp() override { ui_->Reset(); }
    void TearDown() override { ui_->Reset(); }

    // One run against a fresh host; driver plays the user (nothing: the dialog closes at once).
    std::int32_t Run(THostDescription description,
                     THeadlessBackend::TModalDriver driver = nullptr) {
        // The host has to exist before InitPlugin takes its services, and it stays in host_ until
        // the next Run replaces it. Message boxes are not cleared here, so a test with two runs
        // sees those of both.
        host_ = std::make_unique<TRecordingHost>(std::move(description));
        InitPlugin(&host_->Services());
        ui_->SetModalDriver(std::move(driver));
        return RunPlugin();
    }
    std::vector<std::string> Entries() const {
        std::vector<std::string> entries;
        // A call without an index carries a negative one and is listed by name alone: "EndRun",
        // but "GetLayerInfo 0".
        for (const THostCall& call : host_->Calls())
            entries.push_back(call.Entry +
                              (call.Index >= 0 ? " " + std::to_string(call.Index) : ""));
        return entries;
    }
    static THostDescription Layers(std::vector<THostLayer> layers) {
        THostDescription d;
        d.Layers = std::move(layers);
        return d;
    }

    THeadlessBackend* ui_ = &THeadlessBackend::Install();
    std::unique_ptr<TRecordingHost> host_;
};

TEST_F(PluginRun, DescribePluginWritesTheNameWithItsZeroAndTheKind) {
    char name[32];
    // Fills the buffer with a byte the name does not contain, so that a write past the closing
    // zero shows up.
    std::memset(name, 0x7F, sizeof name);
    std::int32_t kind[2] = {-1, -1};
    DescribePlugin(name, kind);
    // The name has 18 characters and the zero makes 19. The explicit length keeps the zero in the
    // comparison; name[19] and kind[1] must still hold their fill values.
    EXPECT_EQ(std::string(name, 19), std::string("Arcview SHP import\0", 19));
    EXPECT_EQ(name[19], 0x7F);
    EXPECT_EQ(kind[0], 2);
    EXPECT_EQ(kind[1], -1);
}

// Having no layers ends the run early: it returns 0 and the host gets no EndRun, in contrast to
// the 1 and the EndRun of a run whose dialog was shown.
TEST_F(PluginRun, WithoutTerrainLayersOnlyTheLandscapeIsAskedAndNoDialogShown) {
    bool shown = false;
    EXPECT_EQ(Run(Layers({}), [&](TForm&) { shown = true; }), 0);
    EXPECT_EQ(Entries(), std::vector<std::string>{"GetLandscapeInfo"});
    EXPECT_EQ(
        ui_->MessageBoxes(),
        std::vector<std::string>{"E0112 No terrain layers available for data to be imported into"});
    EXPECT_FALSE(shown);
}

// The host reports a negative count: the same as none.
TEST_F(PluginRun, ANegativeLayerCountIsNoLayerAtAll) {
    host_ = std::make_unique<TRecordingHost>(THostDescription{});
    THostServices services = host_->Services();
    // Changes the local copy of the table. The unary plus turns the lambda, which captures
    // nothing, into a plain function pointer that fits the entry. This replacement records
    // nothing, so Entries stays empty here, without even GetLandscapeInfo.
    services.Entries[kGetLandscapeInfo].Code = reinterpret_cast<void*>(
        +[](std::uint32_t, TLandscapeInfo* info) ORV_STDCALL { info->LayerCount = -3; });
    InitPlugin(&services);
    bool shown = false;
    ui_->SetModalDriver([&](TForm&) { shown = true; });
    EXPECT_EQ(RunPlugin(), 0);
    EXPECT_FALSE(shown);
    EXPECT_TRUE(Entries().empty());  // neither a layer nor the end of a run was asked for
    EXPECT_EQ(
        ui_->MessageBoxes(),
        std::vector<std::string>{"E0112 No terrain layers available for data to be imported into"});
}

TEST_F(PluginRun, ClosingAtOnceListsTheLayersAndEndsTheRun) {
    // 256 characters, one more than a length byte can count; the name must reach the combo box
    // uncut.
    const std::string longName(256, 'L');
    TFArcview* during = nullptr;
    std::vector<std::string> items;
    // Neither a valid index nor the -1 of an empty choice, so the later check for 0 proves that
    // the driver ran.
    int index = -2;
    EXPECT_EQ(Run(Layers({{"Terrain", 0, 0}, {longName, 0, 0}, {"Water", 0, 0}}),
                  [&](TForm& form) {
                      during = FArcview;
                      items = FArcview->TerrainCombo->Items();
                      index = FArcview->TerrainCombo->ItemIndex();
                      EXPECT_EQ(&form, FArcview);
                  }),
              1);
    EXPECT_EQ(Entries(), (std::vector<std::string>{"GetLandscapeInfo", "GetLayerInfo 0",
                                                   "GetLayerInfo 1", "GetLayerInfo 2", "EndRun"}));
    EXPECT_EQ(items, (std::vector<std::string>{"Terrain", longName, "Water"}));
    EXPECT_EQ(index, 0);
    EXPECT_NE(during, nullptr);
    // FArcview points to the dialog during the run alone, which is why items and index are copied
    // inside the driver.
    EXPECT_EQ(FArcview, nullptr);
    EXPECT_TRUE(ui_->MessageBoxes().empty());
}

// One extent, the decimal separator in force, and the four captions expected for it.
struct TLabelCase {
    double MinX, MinY, MaxX, MaxY;
    char Separator;
    std::vector<std::string> Shown;  // MinX, MinY, MaxX, MaxY
};

class LandscapeLabels : public PluginRun, public ::testing::WithParamInterface<TLabelCase> {};

TEST_P(LandscapeLabels, ShowTheExtentWithEightSignificantDigits) {
    const TLabelCase& c = GetParam();
    // The separator is set in settings shared with other tests, so the keeper is held until this
    // test ends, after the run has formatted its labels.
    auto keep = rtl::KeepFormatSettings();
    FormatSettings().DecimalSeparator = c.Separator;
    THostDescription d;
    d.MinX = c.MinX, d.MinY = c.MinY, d.MaxX = c.MaxX, d.MaxY = c.MaxY;
    std::vector<std::string> shown;
    Run(d, [&](TForm&) {
        shown = {FArcview->LandscapeMinX->Caption(), FArcview->LandscapeMinY->Caption(),
                 FArcview->LandscapeMaxX->Caption(), FArcview->LandscapeMaxY->Caption()};
    });
    EXPECT_EQ(shown, c.Shown);
}

// Eight digits turn 123456789 into 1.2345679E8 and 0.123456789 into 0.12345679, both rounded up at
// the last digit. Trailing zeros are dropped, small values such as 1e-5 take an exponent, and the
// separator changes "1024.5" into "1024,5".
INSTANTIATE_TEST_SUITE_P(
    Cases, LandscapeLabels,
    ::testing::Values(TLabelCase{0, 1, 1024.5, 1e-7, '.', {"0", "1", "1024.5", "1E-7"}},
                      TLabelCase{-12.25,
                                 1.5e9,
                                 123456789,
                                 0.123456789,
                                 '.',
                                 {"-12.25", "1.5E9", "1.2345679E8", "0.12345679"}},
                      TLabelCase{0.5, -2, 1024.5, 1e-5, ',', {"0,5", "-2", "1024,5", "1E-5"}}));

// However the dialog closes, the host hears of it.
class CloseWays : public PluginRun,
                  public ::testing::WithParamInterface<std::function<void(TFArcview&)>> {};

// Each parameter is one way of closing, applied to the open dialog. All of them must give the
// result 1, EndRun as the last host call, and a dialog that is gone.
TEST_P(CloseWays, EndTheRunWithEndRun) {
    EXPECT_EQ(Run(THostDescription{}, [&](TForm&) { GetParam()(*FArcview); }), 1);
    EXPECT_EQ(Entries().back(), "EndRun");
    EXPECT_EQ(FArcview, nullptr);
}

INSTANTIATE_TEST_SUITE_P(Cases, CloseWays,
                         ::testing::Values([](TFArcview& f) { f.CancelBtn->Click(); },
                                           [](TFArcview& f) { f.PressKey(27); },
                                           [](TFArcview& f) { f.Close(); }));

TEST_F(PluginRun, ASecondRunStartsFromAFreshDialog) {
    TTempFolder dir;
    sample::WriteShapefile(dir.Path("roads"), Roads(), Table({{"KIND", 'C', 4}}, {{"x"}, {"y"}}));
    ui_->QueueOpenDialogResult(dir.Path("roads.shp"));
    Run(THostDescription{}, [&](TForm&) {
        FArcview->SHPFileButton->Click();
        FArcview->ImportButton->Click();
    });
    // Makes sure that the first run really imported both roads; otherwise the empty fields of the
    // second run would prove nothing.
    ASSERT_EQ(host_->GetCounts().Lines, 2);

    // Start values that differ from what is expected, so the checks fail if the second driver
    // never runs.
    std::string path = "?", count = "?";
    bool importEnabled = true;
    Run(THostDescription{}, [&](TForm&) {
        path = FArcview->SHPSourceEdit->Text();
        count = FArcview->ImportCountEdit->Text();
        importEnabled = FArcview->ImportButton->Enabled();
    });
    EXPECT_EQ(path, "");
    EXPECT_EQ(count, "");
    EXPECT_FALSE(importEnabled);
}

// Exit pressed while an import runs: the import still reads every record, and the run ends
// once it has returned.
TEST_F(PluginRun, ExitDuringAnImportTakesEffectWhenTheImportHasReturned) {
    TTempFolder dir;
    sample::WriteShapefile(dir.Path("roads"), Roads(), Table({{"KIND", 'C', 4}}, {{"x"}, {"y"}}));
    ui_->QueueOpenDialogResult(dir.Path("roads.shp"));
    std::string count;
    EXPECT_EQ(Run(THostDescription{},
                  [&](TForm&) {
                      FArcview->SHPFileButton->Click();
                      // The hook is called while the import lets messages through, so the click
                      // lands in the middle of it. It is removed after the import, before the
                      // driver goes on.
                      ui_->OnProcessMessages = [] { FArcview->CancelBtn->Click(); };
                      FArcview->ImportButton->Click();
                      ui_->OnProcessMessages = nullptr;
                      count = FArcview->ImportCountEdit->Text();
                  }),
              1);
    EXPECT_EQ(count, "Completed");
    // Both lines are sent although Exit was pressed, and EndRun comes after them. The second
    // "GetLayerInfo 0" belongs to the work done in the dialog: a run that closes at once asks for
    // each layer a single time.
    EXPECT_EQ(Entries(),
              (std::vector<std::string>{"GetLandscapeInfo", "GetLayerInfo 0", "GetLayerInfo 0",
                                        "AddLine", "AddLine", "EndRun"}));
}

TEST_F(PluginRun, TheHostsTableMayGoAwayAfterInit) {
    THostDescription d;
    host_ = std::make_unique<TRecordingHost>(d);
    auto copy = std::make_unique<THostServices>(host_->Services());
    InitPlugin(copy.get());
    // Zeroed before it is freed, so that a plugin that kept the pointer would find null entries
    // rather than old contents that happen to survive. InitPlugin therefore has to copy the table;
    // the host behind the entries stays alive in host_.
    std::memset(copy.get(), 0, sizeof *copy);
    copy.reset();
    EXPECT_EQ(RunPlugin(), 1);
    EXPECT_EQ(Entries().back(), "EndRun");
}

// An exception inside a button's handler ends as a message box and the dialog stays open, so the
// run still returns 1 and reports EndRun. The next test throws outside any handler and gets a
// different result.
TEST_F(PluginRun, AFailureInAHandlerIsShownAndTheRunGoesOn) {
    bool stillOpen = false;
    EXPECT_EQ(Run(THostDescription{},
                  [&](TForm&) {
                      ui_->QueueOpenDialogResult("/nonexistent/folder/x.shp");
                      FArcview->SHPFileButton->Click();
                      stillOpen = FArcview->Showing();
                  }),
              1);
    EXPECT_EQ(ui_->MessageBoxes(), std::vector<std::string>{kProbeFailed});
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(Entries().back(), "EndRun");
}

// The host cannot catch a C++ exception: a failure of the run's own steps is shown, what was
// made is released, and the run returns 0.
TEST_F(PluginRun, AFailureOfTheRunItselfNeverReachesTheHost) {
    std::int32_t result = -1;
    EXPECT_NO_THROW(
        result = Run(THostDescription{}, [](TForm&) { throw EConvertError("the loop broke"); }));
    EXPECT_EQ(result, 0);
    EXPECT_EQ(ui_->MessageBoxes(), std::vector<std::string>{"the loop broke"});
    EXPECT_EQ(FArcview, nullptr);
    // The run broke off in the dialog, so EndRun is not among the calls.
    EXPECT_EQ(Entries(), (std::vector<std::string>{"GetLandscapeInfo", "GetLayerInfo 0"}));

    // An int is not derived from any exception class, so a handler for such classes would let it
    // pass. It must be caught as well and shown in a box, the second one of this test.
    EXPECT_NO_THROW(result = Run(THostDescription{}, [](TForm&) { throw 42; }));
    EXPECT_EQ(result, 0);
    EXPECT_EQ(ui_->MessageBoxes().size(), 2u);
}

#ifdef _WIN32
// The key is there after a run, and holds nothing.
TEST_F(PluginRun, TheRunLeavesItsRegistryKeyCreatedAndEmpty) {
    // Removes what an earlier run left, so that the key found below was created by this one. The
    // result is ignored because the key may not exist.
    RegDeleteKeyA(HKEY_CURRENT_USER, kRegistryKeyPath);
    bool openDuringRun = false;
    Run(THostDescription{}, [&](TForm&) {
        HKEY key;
        // Shows that the key is already there while the dialog is open, not created at the end of
        // the run.
        openDuringRun =
            RegOpenKeyExA(HKEY_CURRENT_USER, kRegistryKeyPath, 0, KEY_READ, &key) == ERROR_SUCCESS;
        if (openDuringRun) RegCloseKey(key);
    });
    EXPECT_TRUE(openDuringRun);
    HKEY key;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, kRegistryKeyPath, 0, KEY_READ, &key), ERROR_SUCCESS);
    // Both counts start at 1, so a query that fails and writes nothing cannot pass for an empty
    // key.
    DWORD subkeys = 1, values = 1;
    RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, &values, nullptr,
                     nullptr, nullptr, nullptr);
    RegCloseKey(key);
    EXPECT_EQ(values, 0u);
    EXPECT_EQ(subkeys, 0u);
}

TEST(WinRegistry, OpensWithFullAccessAndClosesInItsDestructor) {
    const char* path = "software\\OrvTest\\Probe";
    {
        // The inner scope ends the object before the key is opened again: the destructor closes
        // its handle but leaves the key in the registry.
        TWinRegistry registry(path);
        EXPECT_TRUE(registry.KeyOpen());
        EXPECT_EQ(registry.KeyPath(), path);
    }
    HKEY key;
    EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, path, 0, KEY_READ, &key), ERROR_SUCCESS);
    RegCloseKey(key);
    // The child goes first, because RegDeleteKeyA refuses a key that still has subkeys.
    RegDeleteKeyA(HKEY_CURRENT_USER, path);
    RegDeleteKeyA(HKEY_CURRENT_USER, "software\\OrvTest");
}
#endif

}  // namespace
