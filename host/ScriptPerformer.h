#pragma once
// What a host program does with a script's steps while the plug-in runs.
#include <string>

#include "host/RecordedRun.h"
#include "host/Script.h"

// How a host performs a script: Start comes before RunPlugin, Finish after it has returned.
class TScriptPerformer {
public:
    virtual ~TScriptPerformer() = default;
    virtual void Start(const TScript& script, const std::string& name, TRecordedRun& run) = 0;
    // A run without a script: the message boxes are still the run's, where the host
    // answers them itself. Finish ends it too.
    virtual void StartUnscripted(TRecordedRun&) {}
    // Whether the boxes of a run without a script reach the run too; where they are left
    // to the person, the host cannot tell whether a run that returned 0 said why.
    virtual bool AnswersUnscriptedBoxes() const { return false; }
    virtual TScriptOutcome Finish() = 0;
};
