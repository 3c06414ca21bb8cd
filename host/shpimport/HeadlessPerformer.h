#pragma once
// Performs a script on the headless toolkit: ShowModal runs the steps through the controls'
// action methods, the open dialog answers from the script, and message boxes are logged.
#include <optional>

#include "host/ScriptPerformer.h"

class THeadlessPerformer : public TScriptPerformer {
public:
    // workers: the import decodes ahead with so many threads on every file (--workers).
    explicit THeadlessPerformer(std::optional<int> workers = std::nullopt) : workers_(workers) {}
    void Start(const TScript& script, const std::string& name, TRecordedRun& session) override;
    // Boxes are answered OK and reach the session; the dialog closes as soon as it opens.
    void StartUnscripted(TRecordedRun& session) override;
    bool AnswersUnscriptedBoxes() const override { return true; }
    TScriptOutcome Finish() override;

private:
    std::optional<int> workers_;
    TScriptOutcome outcome_;
};
