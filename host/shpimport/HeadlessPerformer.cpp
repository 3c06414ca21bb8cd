/*
 * Plays a script straight on the plug-in's form objects, with no thread of its own. Start prepares
 * the headless backend and leaves a callback with it; when the backend calls that with a form, a
 * driver is built around the form, the script runs to its end inside the call, and the outcome is
 * kept for Finish to return. Message boxes reach the session's log through a hook on the same
 * backend. Start or StartUnscripted must precede the run and Finish follow it, and the session
 * must stay alive in between, because both callbacks hold it by reference.
 */
#include "host/shpimport/HeadlessPerformer.h"

#include <algorithm>
#include <chrono>

#include "arcview/Arcview.h"
#include "platform/rtl/ScopeExit.h"

#include "platform/ui/Button.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Form.h"
#include "platform/ui/HeadlessBackend.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Label.h"

namespace {

constexpr std::int64_t kWorkerRunBytes = 512;

class THeadlessDriver : public TDialogDriver {
public:
    THeadlessDriver(TForm& form, THeadlessBackend& backend) : form_(form), backend_(backend) {}

    void Choose(const std::optional<std::string>& path) override {
        // A disabled button opens no dialog, so nothing may be left queued for a later one.
        TButton& button = Find<TButton>("SHPFileButton");
        if (!button.Enabled()) return;
        // The answer has to be queued before the click, whose handler is what asks for it.
        backend_.QueueOpenDialogResult(path);
        button.Click();
    }
    void Pick(const std::string& control, int index) override {
        Find<TComboBox>(control).SelectByUser(index);
    }
    // A missing control and one that is not a combo box both give nullopt, which keeps them apart
    // from an empty list, whose count is 0.
    std::optional<int> EntryCount(const std::string& control) override {
        auto* list = dynamic_cast<TComboBox*>(form_.FindControl(control));
        if (!list) return std::nullopt;
        return int(list->Items().size());
    }
    int FindEntry(const std::string& control, const std::string& text) override {
        const std::vector<std::string>& items = Find<TComboBox>(control).Items();
        // The match is exact, case included, and the first of equal entries wins: in {"a", "B",
        // "b"}, "b" gives 2.
        const auto found = std::find(items.begin(), items.end(), text);
        return found == items.end() ? -1 : int(found - items.begin());
    }
    // The records the import walked are the last count it showed before "Completed" (or
    // before its message); an import that shows no number walked none.
    TImportSeen Import() override {
        TEdit& count = Find<TEdit>("ImportCountEdit");
        TShownCount records;
        // A copy, since the next assignment replaces the handler; the wrapper calls it so that the
        // dialog still reacts to its own count.
        const TNotifyEvent shown = count.OnChange;
        count.OnChange = [&](TObject& sender) {
            records.See(count.Text());
            if (shown) shown(sender);
        };
        // The wrapper refers to locals of this call, so it must be taken off even when the click
        // throws. Declared after them, this guard runs before they are destroyed.
        rtl::TScopeExit restore([&] { count.OnChange = shown; });
        const auto start = std::chrono::steady_clock::now();
        Find<TButton>("ImportButton").Click();
        return {std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(),
                records.Records()};
    }
    void Focus(const std::string& control) override {
        // Unlike the steps that use Find, an unknown name is ignored here.
        if (auto* c = dynamic_cast<TWinControl*>(form_.FindControl(control))) c->SetFocus();
    }
    void Type(const std::string& text) override {
        for (char c : text) form_.PressKey(c);
    }
    void Key(TKey key) override {
        switch (key) {
        case TKey::Escape: form_.PressKey(ui::kEscape); break;
        case TKey::Tab: form_.PressKey(ui::kTab); break;
        case TKey::Backspace: form_.PressKey(ui::kBackspace); break;
        case TKey::Enter: form_.PressKey(ui::kEnter); break;
        }
    }
    void Exit() override { Find<TButton>("CancelBtn").Click(); }

    std::optional<TCallLog::TControlState> State(const std::string& name) override {
        TControl* control = form_.FindControl(name);
        if (!control) return std::nullopt;
        TCallLog::TControlState state;
        state.Name = name;
        state.Enabled = control->Enabled();
        if (auto* edit = dynamic_cast<TEdit*>(control)) state.Text = edit->Text();
        if (auto* label = dynamic_cast<TLabel*>(control)) state.Text = label->Caption();
        if (auto* button = dynamic_cast<TButton*>(control)) state.Text = button->Caption();
        if (auto* list = dynamic_cast<TComboBox*>(control)) {
            state.Text = list->Text();
            state.HasItems = true;
            state.Items = list->Items();
            state.Index = list->ItemIndex();
        }
        return state;
    }

private:
    template <class C>
    C& Find(const std::string& name) {
        // A control of another type fails just as a missing one does, so callers may use the
        // reference unchecked.
        auto* control = dynamic_cast<C*>(form_.FindControl(name));
        if (!control) throw std::runtime_error("the dialog has no " + name);
        return *control;
    }

    TForm& form_;
    THeadlessBackend& backend_;
};

}  // namespace

void THeadlessPerformer::Start(const TScript& script, const std::string& name,
                               TRecordedRun& session) {
    THeadlessBackend& backend = THeadlessBackend::Install();
    backend.Reset();
    backend.OnMessageBox = [&session](const std::string& text) { session.LogMessageBox(text); };
    // If no form is ever shown, Finish returns this empty outcome and not an earlier run's.
    outcome_ = {};
    // The script and name are copied because the callback runs after Start has returned.
    backend.SetModalDriver([this, script, name, &backend, &session](TForm& form) {
        if (auto* dialog = dynamic_cast<TFArcview*>(&form); dialog && workers_) {
            // Runs of a few records, so that even a file of a handful takes several.
            shp::TWorkerTuning tuning;
            tuning.Workers = *workers_;
            tuning.RunBytes = kWorkerRunBytes;
            dialog->SetWorkerTuning(tuning);
        }
        THeadlessDriver driver(form, backend);
        outcome_ = RunScript(script, name, driver,
                             [&session](const auto& controls) { session.LogDialog(controls); });
    });
}

void THeadlessPerformer::StartUnscripted(TRecordedRun& session) {
    THeadlessBackend& backend = THeadlessBackend::Install();
    backend.Reset();
    backend.OnMessageBox = [&session](const std::string& text) { session.LogMessageBox(text); };
    outcome_ = {};
}

TScriptOutcome THeadlessPerformer::Finish() {
    THeadlessBackend& backend = THeadlessBackend::Install();
    // Both callbacks refer to the session, so neither may stay behind in the backend after the
    // run.
    backend.SetModalDriver(nullptr);
    backend.OnMessageBox = nullptr;
    return outcome_;
}
