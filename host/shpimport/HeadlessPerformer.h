#pragma once
// Performs a script on the headless toolkit: ShowModal runs the steps through the controls'
// action methods, the open dialog answers from the script, and message boxes are logged.
#include "host/HostOptions.h"

class THeadlessPerformer : public TScriptPerformer {
public:
    void Start(const TScript& script, const std::string& name, THostSession& session) override;
    // Boxes are answered OK and reach the session; the dialog closes as soon as it opens.
    void StartUnscripted(THostSession& session) override;
    TScriptOutcome Finish() override;

private:
    TScriptOutcome outcome_;
};
