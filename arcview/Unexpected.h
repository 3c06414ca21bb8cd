#pragma once
// The one rule for a failure that none of the dialog's actions expects: it reaches the person
// as the assertion error, naming the action's routine and a line of its own.
#include <utility>

#include "platform/rtl/Exceptions.h"

namespace shp {

// The line that each action's assertion error has always shown.
constexpr int kImportLine = 339;
constexpr int kProbeLine = 413;
constexpr int kColumnChangeLine = 466;

// Runs `action`; whatever escapes it becomes the assertion error of `routine` at `line`. By
// then everything the action opened has been released on the way out.
template <class Action>
void RunAsserting(const char* routine, int line, Action&& action) {
    try {
        std::forward<Action>(action)();
    } catch (...) {
        throw EAssertionFailed(routine, "arcview", line);
    }
}

}  // namespace shp
