#pragma once
// Scripts of user actions against the import dialog, and the one runner that both hosts use:
// each host supplies a TDialogDriver that performs an action its own way (headless: the
// controls' action methods; win32: the window messages of a person's input).
#include <functional>
#include <istream>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/CallLog.h"

enum class TStepKind {
    Choose,
    Cancel,
    Column,
    Value,
    Layer,
    Import,
    Focus,
    Type,
    Key,
    Expect,
    Dump,
    Wait,
    Exit
};

struct TScriptStep {
    TStepKind Kind = TStepKind::Dump;
    std::string Text;      // path, entry text, control name, typed text or key name
    int Index = -1;        // entry index of "column #N", "value #N" and "layer N"; wait: seconds
    std::string Expected;  // expect: the text the control must show
    int Line = 0;
};

using TScript = std::vector<TScriptStep>;

// "file:line: message"
class EScriptError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

TScript ParseScript(std::istream& in, const std::string& name);
TScript LoadScript(const std::string& path);
// The script a plain "host FILE.shp" runs: choose the file, import everything, exit.
TScript ImportAllScript(const std::string& shapeFile);

// The keys that "key NAME" knows.
enum class TKey { Escape, Tab, Backspace, Enter };

// The dialog's controls that a dump reports, in the dialog's tab order, so both hosts write
// the same lines.
const std::vector<std::string>& DumpedControls();

class TDialogDriver {
public:
    virtual ~TDialogDriver() = default;
    // Presses "..." and answers the open dialog with the path, or cancels it (nullopt).
    virtual void Choose(const std::optional<std::string>& path) = 0;
    // Picks entry index of a list as a person does, so its change event fires.
    virtual void Pick(const std::string& control, int index) = 0;
    // The entries of a list; nullopt when the dialog has no list of that name.
    virtual std::optional<int> EntryCount(const std::string& control) = 0;
    // The first entry of a list that shows exactly text, -1 for none: a list of a million
    // values is searched where it lives, not read entry by entry.
    virtual int FindEntry(const std::string& control, const std::string& text) = 0;
    // Presses Import and returns once the import has returned.
    struct TImportSeen {
        double Seconds = 0;      // from the press to the import's return, as near as seen
        long long Records = -1;  // the last count the import showed (0 for none); -1: no import
    };
    virtual TImportSeen Import() = 0;
    virtual void Focus(const std::string& control) = 0;
    virtual void Type(const std::string& text) = 0;
    virtual void Key(TKey key) = 0;
    virtual void Exit() = 0;
    // The state of one control; nullopt when the dialog has no control of that name.
    virtual std::optional<TCallLog::TControlState> State(const std::string& control) = 0;
};

// What ImportCountEdit showed during one import, text after text: the records the import
// walked are its last number, or none when it completed without one; -1 when it showed
// neither (no import ran, or it failed before its first record).
class TShownCount {
public:
    void See(const std::string& text);
    long long Records() const { return records_; }

private:
    long long records_ = -1;
};

// How long a step that does real work took, from the press to its return: "import" for
// each import, "values" for each column picked (the listing of its values).
struct TStepTiming {
    std::string What;
    double Seconds = 0;
};

// How a script ended: a step that failed fails the run with exit code 3; a script that did not
// run to its end or its exit (the dialog never opened to run it) with exit code 6.
struct TScriptOutcome {
    bool Failed = false;
    std::string Message;  // "script:line: ..." for the failure
    std::vector<TStepTiming> Timings;
    // The records that the last import of the file chosen last walked; -1 when none ran.
    long long ImportedRecords = -1;
    bool Completed = false;  // every step ran, up to the end or to an exit
};

using TDumpSink = std::function<void(const std::vector<TCallLog::TControlState>&)>;

// Runs the steps in order; `dump` hands the controls' states to dump (which may be empty). A
// failing step (an expect that does not hold, an entry or control that does not exist) ends
// the script.
TScriptOutcome RunScript(const TScript& script, const std::string& name, TDialogDriver& driver,
                         const TDumpSink& dump);
