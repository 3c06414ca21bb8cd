// What both host programs share: the command line, scripts and their runner, the picture.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "host/HostOptions.h"
#include "host/HostProgram.h"
#include "host/Script.h"
#include "host/Svg.h"
#include "tests/support/Raises.h"
#include "tests/support/TempFolder.h"
#include "tools/SampleData.h"

namespace {

using testsupport::Raises;
using testsupport::TMatch;

// The braces choose the vector's range constructor: the two iterators are pointers to `const
// char*`, from which no string can be made, so they cannot be taken as two elements. Each literal
// is copied into an owned string.
std::vector<std::string> Args(std::initializer_list<const char*> args) {
    return {args.begin(), args.end()};
}

TEST(HostOptions, ReadsEveryOption) {
    // The second layer's name holds a comma itself, so its two numbers have to be split off from
    // the right: "Water, north,1.5,-2" is the name "Water, north" with 1.5 and -2. "Roads" has no
    // numbers, and its first parameter then reads 0.
    auto o =
        ParseHostOptions(Args({"--plugin", "p.dll", "--landscape", "-5,1.5,2e3,1000", "--layer",
                               "Roads", "--layer", "Water, north,1.5,-2", "--script", "s.txt",
                               "--log", "-", "--svg", "out.svg", "f.shp"}),
                         true);
    EXPECT_EQ(o.Plugin, "p.dll");
    // The corners come in the order given, and exponents are read: 2e3 is 2000.
    EXPECT_EQ(std::vector<double>({o.MinX, o.MinY, o.MaxX, o.MaxY}),
              std::vector<double>({-5, 1.5, 2000, 1000}));
    ASSERT_EQ(o.Layers.size(), 2u);
    EXPECT_EQ(o.Layers[0].Name, "Roads");
    EXPECT_EQ(o.Layers[0].PointParam1, 0);
    EXPECT_EQ(o.Layers[1].Name, "Water, north");
    EXPECT_EQ(o.Layers[1].PointParam1, 1.5);
    EXPECT_EQ(o.Layers[1].PointParam2, -2);
    EXPECT_EQ(o.ScriptPath, "s.txt");
    EXPECT_EQ(o.LogPath, "-");
    EXPECT_EQ(o.SvgPath, "out.svg");
    EXPECT_EQ(o.ShapeFile, "f.shp");
}

TEST(HostOptions, DefaultsAndNoLayers) {
    auto o = ParseHostOptions({}, false);
    EXPECT_EQ(std::vector<double>({o.MinX, o.MinY, o.MaxX, o.MaxY}),
              std::vector<double>({0, 0, 1000, 1000}));
    ASSERT_EQ(o.Layers.size(), 1u);
    EXPECT_EQ(o.Layers[0].Name, "Terrain");
    // An empty layer list has to be asked for with "--layers 0"; leaving out every layer option
    // gives the one default layer instead.
    EXPECT_TRUE(ParseHostOptions(Args({"--layers", "0"}), false).Layers.empty());
    EXPECT_TRUE(ParseHostOptions(Args({"--count"}), false).CountOnly);
    // Like --help, --version needs nothing else, not even the plug-in.
    EXPECT_TRUE(ParseHostOptions(Args({"--version"}), true).Version);
}

TEST(HostOptions, RefusesWhatItCannotUse) {
    // Keyed by the argument list, so two cases with the same arguments would collapse into one
    // without a word. The value is a piece of the expected message, enough to tell one refusal
    // from another.
    const std::map<std::vector<std::string>, std::string> bad{
        {Args({"--landscape", "1,2,3"}), "MINX,MINY,MAXX,MAXY"},
        {Args({"--landscape", "1,2,x,4"}), "not a number: x"},
        {Args({"--layers", "2"}), "only 0"},
        {Args({"--layers", "0", "--layer", "A"}), "exclude each other"},
        {Args({"--layer"}), "wants a value"},
        {Args({"--count", "--svg", "a.svg"}), "nothing to draw"},
        {Args({"--frobnicate"}), "unknown option"},
        {Args({"a.shp", "b.shp"}), "only one FILE.shp"},
        {Args({"--plugin", "p.dll"}), "unknown option"},  // shpimport links the plug-in
    };
    for (const auto& [args, why] : bad) {
        EXPECT_TRUE(Raises<EHostUsage>([&] { ParseHostOptions(args, false); }, why, TMatch::Part))
            << args[0];
    }
    EXPECT_THROW(ParseHostOptions(Args({"f.shp"}), true),
                 EHostUsage);  // orvane-host needs --plugin
}

// The script is named "s", which is why the messages expected further down start with "s:" and a
// line number.
TScript Parse(const std::string& text) {
    std::istringstream in(text);
    return ParseScript(in, "s");
}

TEST(Script, ReadsEveryStep) {
    auto script = Parse(
        "# a comment\n"
        "  choose C:\\data\\my roads.shp\r\n"
        "\n"
        "cancel\n"
        "column CLASS\n"
        "column #2\n"
        "value \"\"\n"
        "value #0\n"
        "layer 1\n"
        "import\n"
        "focus SHPminX\n"
        "type 12,5\n"
        "key Escape\n"
        "expect ImportCountEdit Completed\n"
        "expect ShapeTypeEdit \"\"\n"
        "dump\n"
        "exit\n");
    // Seventeen lines give fifteen steps: the comment and the blank line leave none, so a step's
    // index here is not its line number.
    ASSERT_EQ(script.size(), 15u);
    EXPECT_EQ(script[0].Kind, TStepKind::Choose);
    // The indentation before the step and the carriage return after it are dropped, while the
    // space inside the path stays.
    EXPECT_EQ(script[0].Text, "C:\\data\\my roads.shp");
    // Lines are counted from 1 and include the comment above, so that a message points to the
    // place an editor shows.
    EXPECT_EQ(script[0].Line, 2);
    EXPECT_EQ(script[2].Text, "CLASS");
    // An index of -1 marks an entry given by its text; "#2" below gives its number instead.
    EXPECT_EQ(script[2].Index, -1);
    EXPECT_EQ(script[3].Index, 2);
    // Two quotes stand for the empty text, which a step could not otherwise tell from a missing
    // argument; "choose" with nothing after it is refused in the next test.
    EXPECT_EQ(script[4].Text, "");
    EXPECT_EQ(script[4].Kind, TStepKind::Value);
    EXPECT_EQ(script[6].Index, 1);
    EXPECT_EQ(script[9].Text, "12,5");
    EXPECT_EQ(script[11].Text, "ImportCountEdit");
    EXPECT_EQ(script[11].Expected, "Completed");
    EXPECT_EQ(script[12].Expected, "");
    EXPECT_EQ(script[5].Index, 0);
    EXPECT_EQ(script[14].Kind, TStepKind::Exit);
}

TEST(Script, NamesTheLineOfABadStep) {
    const std::map<std::string, std::string> bad{
        {"dump\njump\n", "s:2: unknown step 'jump'"},
        {"layer one\n", "s:1: layer wants an entry number"},
        {"key F1\n", "s:1: unknown key 'F1'"},
        {"import now\n", "s:1: import takes no argument"},
        {"choose\n", "s:1: choose wants a path"},
        {"column #x\n", "s:1: bad entry number #x"},
        {"expect\n", "s:1: expect wants a control and a text"},
        {"wait soon\n", "s:1: wait wants seconds, at most 600"},
    };
    for (const auto& [text, message] : bad) {
        EXPECT_TRUE(Raises<EScriptError>([&] { Parse(text); }, message, TMatch::Prefix)) << text;
    }
}

// Records what the runner asks for, over a dialog of two lists and an edit.
class TFakeDriver : public TDialogDriver {
public:
    std::vector<std::string> Done;
    // The differences matter to the tests: SelectValueCombo is a list without entries,
    // ImportCountEdit is no list at all, and there is no TerrainCombo, which the failing "layer 0"
    // step relies on.
    std::map<std::string, TCallLog::TControlState> Controls{
        {"SelectColCombo",
         {"SelectColCombo", "Select All", true, {"Select All", "CLASS"}, 0, true}},
        {"SelectValueCombo", {"SelectValueCombo", "", true, {}, -1, true}},
        {"ImportCountEdit", {"ImportCountEdit", "Completed", false, {}, -1, true}}};

    void Choose(const std::optional<std::string>& path) override {
        // A cancelled file dialog arrives as no path and is recorded as "-", so it cannot be
        // mistaken for a choice of an empty path.
        Done.push_back("choose " + path.value_or("-"));
    }
    void Pick(const std::string& control, int index) override {
        Done.push_back("pick " + control + " " + std::to_string(index));
    }
    // No value means that the control is absent or is not a list; a list without entries answers
    // 0.
    std::optional<int> EntryCount(const std::string& control) override {
        auto found = Controls.find(control);
        if (found == Controls.end() || !found->second.HasItems) return std::nullopt;
        return int(found->second.Items.size());
    }
    int FindEntry(const std::string& control, const std::string& text) override {
        // Throws std::out_of_range for a control the dialog lacks, so a caller has to ask
        // EntryCount or State first.
        const auto& items = Controls.at(control).Items;
        for (std::size_t i = 0; i < items.size(); ++i)
            if (items[i] == text) return int(i);
        return -1;
    }
    TImportSeen Import() override {
        Done.push_back("import");
        // The count grows by ten with each import of this driver, 10 and then 20, so a test can
        // tell which import an outcome took its records from.
        return {0.25, ++imports * 10};
    }
    long long imports = 0;
    void Focus(const std::string& control) override { Done.push_back("focus " + control); }
    void Type(const std::string& text) override { Done.push_back("type " + text); }
    void Key(TKey) override { Done.push_back("key"); }
    void Exit() override { Done.push_back("exit"); }
    std::optional<TCallLog::TControlState> State(const std::string& control) override {
        auto found = Controls.find(control);
        if (found == Controls.end()) return std::nullopt;
        return found->second;
    }
};

TEST(Script, RunsStepsUntilExitAndResolvesEntriesByText) {
    TFakeDriver driver;
    std::vector<std::string> dumped;
    // "CLASS" is the second entry of SelectColCombo, hence the pick of index 1. The import after
    // "exit" must leave no trace in the driver's record.
    auto outcome = RunScript(Parse("cancel\ncolumn CLASS\nexpect ImportCountEdit Completed\ndump\n"
                                   "exit\nimport\n"),
                             "s", driver, [&](const auto& controls) {
                                 for (const auto& c : controls) dumped.push_back(c.Name);
                             });
    EXPECT_FALSE(outcome.Failed) << outcome.Message;
    EXPECT_EQ(driver.Done, (std::vector<std::string>{"choose -", "pick SelectColCombo 1", "exit"}));
    // This is not the order of the fake's map, which would put ImportCountEdit first, so the order
    // of a dump is the runner's own.
    EXPECT_EQ(dumped,
              (std::vector<std::string>{"SelectColCombo", "SelectValueCombo", "ImportCountEdit"}));
}

// Imports and column picks are timed, in script order, for the hosts' summary.
TEST(Script, TimesEachImportAndEachListing) {
    TFakeDriver driver;
    auto outcome = RunScript(Parse("import\ncolumn CLASS\nimport\nexit\n"), "s", driver, nullptr);
    std::vector<std::string> timed;
    for (const TStepTiming& t : outcome.Timings) {
        timed.push_back(t.What);
        EXPECT_GE(t.Seconds, 0);
    }
    // A column pick is timed as "values", the listing it sets off; "exit" gets no timing.
    EXPECT_EQ(timed, (std::vector<std::string>{"import", "values", "import"}));
}

// The records the summary reports of the file chosen last: the count of its last import; a
// file chosen afterwards has none until it is imported.
TEST(Script, KeepsTheRecordsOfTheLastImportOfTheFileChosenLast) {
    // Two imports of one file report 10 and then 20, and the last counts. Choosing b.shp after an
    // import drops the 10 already seen, back to -1 for no import; choosing both files first leaves
    // the single import's 10.
    const std::map<std::string, long long> records{{"import\nimport\n", 20},
                                                   {"choose a.shp\nimport\nchoose b.shp\n", -1},
                                                   {"choose a.shp\nchoose b.shp\nimport\n", 10},
                                                   {"dump\n", -1}};
    for (const auto& [text, expected] : records) {
        // A new driver for each script, since its import counter would otherwise run on from the
        // case before.
        TFakeDriver driver;
        EXPECT_EQ(RunScript(Parse(text + "exit\n"), "s", driver, nullptr).ImportedRecords, expected)
            << text;
    }
}

// The count an import showed last: its last number, 0 when it completed without one.
TEST(Script, TakesTheRecordsFromTheLastNumberTheCountShowed) {
    // Only a text that is a number throughout replaces the last one: after "12", neither "x3" nor
    // "1e5" counts, so 12 stays. A lone empty text has shown neither a number nor an end, which
    // gives -1 rather than 0.
    const std::vector<std::pair<std::vector<std::string>, long long>> cases{
        {{"", "1", "250", "Completed"}, 250},
        {{"", "Completed"}, 0},
        {{"", "17"}, 17},  // a failure keeps the count of the record that failed
        {{""}, -1},
        {{"12", "x3", "1e5"}, 12}};
    for (const auto& [texts, expected] : cases) {
        TShownCount count;
        for (const std::string& text : texts) count.See(text);
        EXPECT_EQ(count.Records(), expected) << texts.back();
    }
}

TEST(Script, FailsOnAMissingEntryOrAnExpectThatDoesNotHold) {
    const std::map<std::string, std::string> failing{
        {"column ROADS\n", "s:1: SelectColCombo has no entry 'ROADS'"},
        {"dump\ncolumn #5\n", "s:2: SelectColCombo has no entry #5"},
        {"expect ImportCountEdit 3\n", "s:1: ImportCountEdit shows 'Completed', expected '3'"},
        {"expect Nothing x\n", "s:1: the dialog has no control Nothing"},
        {"layer 0\n", "s:1: the dialog has no TerrainCombo"},
    };
    for (const auto& [text, message] : failing) {
        TFakeDriver driver;
        // The "exit" is added after the failing step, so the line numbers in the messages hold,
        // and its absence from the driver's record shows that the run stopped at the failure.
        auto outcome = RunScript(Parse(text + "exit\n"), "s", driver, nullptr);
        EXPECT_TRUE(outcome.Failed);
        EXPECT_EQ(outcome.Message, message);
        EXPECT_TRUE(driver.Done.empty() || driver.Done.back() != "exit");
    }
}

// A plug-in that only returns what it is told, and a performer that shows a box and runs the
// script on the fake dialog when asked: the program's exit code tells each kind of run apart.
std::int32_t gRunResult = 0;
void ORV_STDCALL DescribeNothing(char* name, std::int32_t* kind) {
    name[0] = '\0';
    *kind = 0;
}
void ORV_STDCALL InitNothing(const THostServices*) {}
std::int32_t ORV_STDCALL ReturnResult() { return gRunResult; }

// Start and StartUnscripted only keep what they are given; the box and the script come in Finish.
// The session is borrowed, so it must live until then, and one of the two must have been called
// before Finish shows a box.
class TFakePerformer : public TScriptPerformer {
public:
    bool ShowsBox = false, OpensDialog = false;
    void Start(const TScript& script, const std::string& name, TRecordedRun& session) override {
        script_ = script;
        name_ = name;
        session_ = &session;
    }
    void StartUnscripted(TRecordedRun& session) override { session_ = &session; }
    bool AnswersUnscriptedBoxes() const override { return Answers; }
    bool Answers = true;
    TScriptOutcome Finish() override {
        if (ShowsBox) session_->LogMessageBox("E0112 No terrain layers");
        TFakeDriver driver;
        // Without a dialog the script is left unrun and a default outcome is returned, which the
        // program has to tell from a script that ran to its end.
        return OpensDialog ? RunScript(script_, name_, driver, nullptr) : TScriptOutcome{};
    }

private:
    TScript script_;
    std::string name_;
    TRecordedRun* session_ = nullptr;
};

// The codes told apart are 0 for a run in order, 3 for a failed step, 5 for a refusal without a
// message and 6 for a script that was not run.
TEST(HostProgram, ExitsNonZeroForARunThatFailedSilentlyOrLeftItsScriptUndone) {
    testsupport::TTempFolder folder("host-program");
    const std::string good = folder.Path("good.script"), failing = folder.Path("failing.script");
    // The stream is a temporary, closed at the end of the statement, so the text is on disk before
    // the program reads the script.
    std::ofstream(good) << "dump\nexit\n";
    std::ofstream(failing) << "expect ImportCountEdit 3\n";
    const struct {
        std::int32_t Result;
        bool ShowsBox, OpensDialog;
        const std::string* Script;
        int Exit;
        bool Answers = true;  // the host answers the boxes of a run without a script
    } cases[] = {
        {1, false, true, &good, 0},
        {0, true, false, nullptr, 0},   // a refusal that said why, no script to run
        {0, false, false, nullptr, 5},  // a refusal without a word
        {0, false, true, &failing, 5},  // the silence outweighs the failed step
        {1, false, true, &failing, 3},
        {0, true, false, &good, 6},            // no dialog, so the script never ran
        {1, false, false, &good, 6},           // the dialog never showed to the script
        {0, false, false, nullptr, 0, false},  // the boxes were the person's: nothing to judge
    };
    const TPluginExports exports{&DescribeNothing, &InitNothing, &ReturnResult};
    for (const auto& c : cases) {
        THostOptions options;
        // A case without a script leaves the path empty, which makes the run an unscripted one.
        if (c.Script) options.ScriptPath = *c.Script;
        TFakePerformer performer;
        performer.ShowsBox = c.ShowsBox;
        performer.OpensDialog = c.OpensDialog;
        performer.Answers = c.Answers;
        gRunResult = c.Result;
        EXPECT_EQ(RunHostProgram(options, exports, performer), c.Exit)
            << c.Result << c.ShowsBox << c.OpensDialog << (c.Script ? *c.Script : "");
    }
}

TEST(Svg, DrawsEveryShapeInItsLayersColourInsideTheLandscapeFrame) {
    auto call = [](THostEntryIndex entry, int layer, std::vector<TVertex2> v) {
        THostCall c;
        c.Entry = FindHostEntry(entry)->Name;
        c.EntryNumber = entry;
        c.Layer = layer;
        c.Vertices = std::move(v);
        // The comma joins both assignments under the one condition; a call without vertices keeps
        // its default X and Y.
        if (!c.Vertices.empty()) c.X = c.Vertices[0].X, c.Y = c.Vertices[0].Y;
        return c;
    };
    // The layer query is among the calls to show that it draws nothing: the two circles counted
    // below are the two points alone.
    std::vector<THostCall> calls{call(kGetLayerInfo, 0, {}),
                                 call(kAddPoint, 0, {{10, 20}}),
                                 call(kAddPoint, 0, {{30, 40}}),
                                 call(kAddLine, 1, {{0, 0}, {50, 50}}),
                                 call(kAddPolygon, 1, {{0, 0}, {10, 0}, {10, 10}, {0, 0}}),
                                 call(kAddPolygon, 1, {{2, 2}, {3, 2}, {3, 3}, {2, 2}})};
    std::ostringstream out;
    // The second name holds characters that XML reserves, so it must come out escaped for the
    // picture to stay well formed.
    WriteSvg(out, {0, 0, 100, 50}, calls, {"Towns", "Roads & <Lakes>"});
    const std::string svg = out.str();
    auto count = [&](const std::string& what) {
        std::size_t n = 0;
        for (auto at = svg.find(what); at != std::string::npos; at = svg.find(what, at + 1)) ++n;
        return n;
    };
    EXPECT_EQ(count("<circle"), 2u);
    EXPECT_EQ(count("fill=\"none\""), 1u);                 // the line
    EXPECT_EQ(count("fill-rule=\"evenodd\""), 1u);         // both rings, one path
    EXPECT_NE(svg.find("cy=\"-20\""), std::string::npos);  // y grows upwards
    // With y negated, the top of the frame is the landscape's upper edge: a MaxY of 50 becomes y
    // -50, and the height of 50 reaches down to 0.
    EXPECT_NE(svg.find("x=\"0\" y=\"-50\" width=\"100\" height=\"50\""),
              std::string::npos);  // the frame
    EXPECT_NE(svg.find("Roads &amp; &lt;Lakes&gt;"), std::string::npos);
    EXPECT_EQ(count("<g id=\"layer"), 2u);
}

// The index tells the records without the main file being read; an index that holds no whole
// entries, or none at all, tells nothing.
TEST(ShapeRecords, AreCountedFromTheIndex) {
    testsupport::TTempFolder dir;
    auto written = sample::WriteSample(dir.Folder());
    EXPECT_EQ(IndexedRecordCount(written[1]), 5);  // roads
    EXPECT_EQ(IndexedRecordCount(dir.Path("absent.shp")), -1);
    const std::string index = dir.Path("roads.shx");
    const auto size = std::filesystem::file_size(index);
    // An index is a header of 100 bytes and 8 bytes a record, so five roads take 140. Four more
    // bytes leave half an entry, and the count is refused rather than rounded down to 5.
    std::filesystem::resize_file(index, size + 4);
    EXPECT_EQ(IndexedRecordCount(written[1]), -1);
    std::filesystem::resize_file(index, size);  // whole entries again, but not the file code:
    // The file code is 9994, stored big-endian as 00 00 27 0A, so clearing the byte at offset 3
    // spoils it. Opening for reading as well as writing keeps the rest of the file from being
    // truncated.
    std::fstream(index, std::ios::in | std::ios::out | std::ios::binary).seekp(3).put('\0');
    EXPECT_EQ(IndexedRecordCount(written[1]), -1);
}

}  // namespace
