/*
 * Turns the lines of a script into steps and plays them against the dialog through a
 * TDialogDriver. ParseScript checks each argument while it still has the line at hand, so what is
 * left to fail in RunScript depends on the dialog. A bad script throws EScriptError; a step that
 * fails in the run returns a TScriptOutcome with the timings gathered so far. Steps run strictly
 * in order, and the import count is carried from step to step until a new file is chosen.
 */
#include "host/Script.h"

#include <chrono>
#include <fstream>
#include <map>
#include <thread>

namespace {

std::string Trim(const std::string& s) {
    auto b = s.find_first_not_of(" \t");
    if (b == std::string::npos) return "";
    auto e = s.find_last_not_of(" \t");
    return s.substr(b, e - b + 1);
}

// A text argument may be quoted to keep its blanks or to be empty: "" or " a ".
std::string Unquote(const std::string& s) {
    // The size test keeps a lone quote from counting as both ends. Only the outer pair goes, and
    // there are no escapes: "a"b" becomes a"b.
    if (s.size() >= 2 && s.front() == '"' && s.back() == '"') return s.substr(1, s.size() - 2);
    return s;
}

bool ParseIndex(const std::string& s, int& index) {
    // At most six digits keeps std::stoi within int, up to 999999. Signs and blanks are refused,
    // and index is left untouched on failure.
    if (s.empty() || s.size() > 6) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    index = std::stoi(s);
    return true;
}

const std::map<std::string, TStepKind>& Keywords() {
    static const std::map<std::string, TStepKind> keywords{
        {"choose", TStepKind::Choose}, {"cancel", TStepKind::Cancel}, {"column", TStepKind::Column},
        {"value", TStepKind::Value},   {"layer", TStepKind::Layer},   {"import", TStepKind::Import},
        {"focus", TStepKind::Focus},   {"type", TStepKind::Type},     {"key", TStepKind::Key},
        {"expect", TStepKind::Expect}, {"dump", TStepKind::Dump},     {"wait", TStepKind::Wait},
        {"exit", TStepKind::Exit}};
    return keywords;
}

const std::map<std::string, TKey>& KeyNames() {
    static const std::map<std::string, TKey> keys{{"Escape", TKey::Escape},
                                                  {"Tab", TKey::Tab},
                                                  {"Backspace", TKey::Backspace},
                                                  {"Enter", TKey::Enter}};
    return keys;
}

}  // namespace

TScript ParseScript(std::istream& in, const std::string& name) {
    TScript script;
    std::string raw;
    for (int line = 1; std::getline(in, raw); ++line) {
        // getline keeps the carriage return of a CRLF file where the stream does not translate it,
        // and Trim does not remove it; left in, it would end up in the argument.
        if (!raw.empty() && raw.back() == '\r') raw.pop_back();
        std::string text = Trim(raw);
        if (text.empty() || text[0] == '#') continue;
        // Always throws, which the code below relies on: found is dereferenced right after the
        // check for an unknown keyword.
        auto fail = [&](const std::string& why) {
            throw EScriptError(name + ":" + std::to_string(line) + ": " + why);
        };
        auto space = text.find_first_of(" \t");
        std::string keyword = text.substr(0, space);
        std::string argument = space == std::string::npos ? "" : Trim(text.substr(space));
        auto found = Keywords().find(keyword);
        if (found == Keywords().end()) fail("unknown step '" + keyword + "'");

        TScriptStep step;
        step.Kind = found->second;
        step.Line = line;
        switch (step.Kind) {
        case TStepKind::Cancel:
        case TStepKind::Import:
        case TStepKind::Dump:
        case TStepKind::Exit:
            if (!argument.empty()) fail(keyword + " takes no argument");
            break;
        case TStepKind::Choose:
            step.Text = Unquote(argument);
            if (step.Text.empty()) fail("choose wants a path");
            break;
        case TStepKind::Column:
        case TStepKind::Value:
            // #12 sets Index to 12 and leaves Text empty; any other argument becomes Text with
            // Index at -1, the sign for RunScript to search by text. An entry that really reads
            // #12 can be given in quotes, since the argument then starts with a quote.
            if (argument.size() > 1 && argument[0] == '#') {
                if (!ParseIndex(argument.substr(1), step.Index))
                    fail("bad entry number " + argument);
            } else {
                step.Text = Unquote(argument);
            }
            break;
        case TStepKind::Layer:
            if (!ParseIndex(argument, step.Index)) fail("layer wants an entry number");
            break;
        case TStepKind::Wait:
            if (!ParseIndex(argument, step.Index) || step.Index > 600)
                fail("wait wants seconds, at most 600");
            break;
        case TStepKind::Focus:
            if (argument.empty() || argument.find_first_of(" \t") != std::string::npos)
                fail("focus wants one control name");
            step.Text = argument;
            break;
        case TStepKind::Type:
            step.Text = Unquote(argument);
            if (step.Text.empty()) fail("type wants text");
            break;
        case TStepKind::Key:
            if (!KeyNames().count(argument))
                fail("unknown key '" + argument + "' (Escape, Tab, Backspace, Enter)");
            step.Text = argument;
            break;
        case TStepKind::Expect: {
            auto gap = argument.find_first_of(" \t");
            step.Text = argument.substr(0, gap);
            if (step.Text.empty()) fail("expect wants a control and a text");
            // Without a second word the expected text is empty, so "expect ImportCountEdit" holds
            // when that control shows nothing.
            step.Expected = gap == std::string::npos ? "" : Unquote(Trim(argument.substr(gap)));
            break;
        }
        }
        script.push_back(std::move(step));
    }
    return script;
}

TScript LoadScript(const std::string& path) {
    std::ifstream in(path);
    if (!in) throw EScriptError(path + ": cannot be read");
    return ParseScript(in, path);
}

TScript ImportAllScript(const std::string& shapeFile) {
    TScript script(3);
    script[0].Kind = TStepKind::Choose;
    // Taken as it is, without Unquote, so quotes in the path stay part of it.
    script[0].Text = shapeFile;
    script[1].Kind = TStepKind::Import;
    script[2].Kind = TStepKind::Exit;
    return script;
}

const std::vector<std::string>& DumpedControls() {
    static const std::vector<std::string> names{
        "SHPSourceEdit",   "SHPFileButton", "SHPminX",        "SHPmaxX",          "SHPminY",
        "SHPmaxY",         "TerrainCombo",  "LandscapeMinX",  "LandscapeMaxX",    "LandscapeMinY",
        "LandscapeMaxY",   "ShapeTypeEdit", "SelectColCombo", "SelectValueCombo", "ImportButton",
        "ImportCountEdit", "CancelBtn"};
    return names;
}

// After 1, 2, Completed the count is 2; Completed alone gives 0, and other text changes nothing.
// The limit of 18 digits keeps std::stoll in range.
void TShownCount::See(const std::string& text) {
    if (text == "Completed") {
        if (records_ < 0) records_ = 0;
        return;
    }
    if (text.empty() || text.size() > 18 ||
        text.find_first_not_of("0123456789") != std::string::npos)
        return;
    records_ = std::stoll(text);
}

TScriptOutcome RunScript(const TScript& script, const std::string& name, TDialogDriver& driver,
                         const TDumpSink& dump) {
    std::vector<TStepTiming> timings;
    long long imported = -1;
    // The end time is read after action has returned, while the entry for timings is built; an
    // action that throws leaves no timing.
    auto timed = [&](const char* what, auto&& action) {
        const auto start = std::chrono::steady_clock::now();
        action();
        timings.push_back(
            {what,
             std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count()});
    };
    for (const TScriptStep& step : script) {
        // Completed keeps its default of false here, and the timings are copied in, so work done
        // before the failure is still reported.
        auto failed = [&](const std::string& why) {
            return TScriptOutcome{true, name + ":" + std::to_string(step.Line) + ": " + why,
                                  timings, imported};
        };
        auto state = [&](const std::string& control) -> std::optional<TCallLog::TControlState> {
            return driver.State(control);
        };
        switch (step.Kind) {
        case TStepKind::Choose:
            driver.Choose(step.Text);
            // The count belonged to the file chosen before. Cancel brings no new file and leaves
            // it alone.
            imported = -1;
            break;
        case TStepKind::Cancel: driver.Choose(std::nullopt); break;
        case TStepKind::Column:
        case TStepKind::Value:
        case TStepKind::Layer: {
            const std::string control = step.Kind == TStepKind::Column  ? "SelectColCombo"
                                        : step.Kind == TStepKind::Value ? "SelectValueCombo"
                                                                        : "TerrainCombo";
            // Asked first so that a missing list and a missing entry give different messages, and
            // so that a numbered entry is known to lie below the count before Pick sees it.
            const std::optional<int> entries = driver.EntryCount(control);
            if (!entries) return failed("the dialog has no " + control);
            int index = step.Index;
            if (index < 0) {
                index = driver.FindEntry(control, step.Text);
                if (index < 0) return failed(control + " has no entry '" + step.Text + "'");
            } else if (index >= *entries) {
                return failed(control + " has no entry #" + std::to_string(index));
            }
            if (step.Kind == TStepKind::Column)
                timed("values", [&] { driver.Pick(control, index); });
            else
                driver.Pick(control, index);
            break;
        }
        case TStepKind::Import: {
            const TDialogDriver::TImportSeen seen = driver.Import();
            timings.push_back({"import", seen.Seconds});
            // A press that started no import reports -1 and must not wipe the count of an earlier
            // import.
            if (seen.Records >= 0) imported = seen.Records;
            break;
        }
        case TStepKind::Focus:
            if (!state(step.Text)) return failed("the dialog has no control " + step.Text);
            driver.Focus(step.Text);
            break;
        case TStepKind::Type: driver.Type(step.Text); break;
        // at() throws std::out_of_range for an unknown name. ParseScript lets only known ones
        // through; a script built in code must keep to KeyNames itself.
        case TStepKind::Key: driver.Key(KeyNames().at(step.Text)); break;
        case TStepKind::Expect: {
            auto shown = state(step.Text);
            if (!shown) return failed("the dialog has no control " + step.Text);
            if (shown->Text != step.Expected)
                return failed(step.Text + " shows '" + shown->Text + "', expected '" +
                              step.Expected + "'");
            break;
        }
        case TStepKind::Dump: {
            std::vector<TCallLog::TControlState> controls;
            // Controls the dialog lacks are left out of the dump, not reported as a failure.
            for (const std::string& control : DumpedControls())
                if (auto s = state(control)) controls.push_back(*s);
            // Calling an empty std::function would throw.
            if (dump) dump(controls);
            break;
        }
        case TStepKind::Wait:
            // Leaves the dialog as it is for a while: for a screenshot, or for a person to look.
            std::this_thread::sleep_for(std::chrono::seconds(step.Index));
            break;
        // Steps after an exit are never run, and the script still counts as completed.
        case TStepKind::Exit: driver.Exit(); return {false, "", timings, imported, true};
        }
    }
    // The end was reached without an exit step, so driver.Exit has not been called.
    return {false, "", timings, imported, true};
}
