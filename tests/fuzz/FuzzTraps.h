#pragma once
// Every target is a host that runs with floating-point exceptions unmasked, as hosts built with
// the most common Windows component library do: an operation on bad data that the plug-in lets
// raise one ends the run with SIGFPE. What a target calls of the plug-in runs in the plug-in's
// own environment, as it would from an export, and must leave the host's exactly as it was.
// libFuzzer's own code runs with its own environment, between the inputs.
#include <cfenv>
#include <cstdio>
#include <cstdlib>

#include "hostapi/FloatEnvironment.h"

namespace fuzz {

constexpr int kTraps = FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW;

// For one input: the exceptions unmasked and no flag raised; the fuzzer's environment back at
// the end.
class TTrappingHost {
public:
    TTrappingHost() {
        std::fegetenv(&fuzzer_);
        std::feclearexcept(FE_ALL_EXCEPT);
        feenableexcept(kTraps);
    }
    ~TTrappingHost() { std::fesetenv(&fuzzer_); }
    TTrappingHost(const TTrappingHost&) = delete;
    TTrappingHost& operator=(const TTrappingHost&) = delete;

private:
    std::fenv_t fuzzer_;
};

// Calls an export of the plug-in, or with `enter` the plug-in's code as an export would, and
// checks that the host's traps and flags are as they were.
template <class F>
void AsExport(F&& call, bool enter = false) {
    const int traps = fegetexcept(), flags = std::fetestexcept(FE_ALL_EXCEPT);
    if (enter) {
        const TPluginFloatEnvironment environment;
        call();
    } else {
        call();
    }
    if (fegetexcept() != traps || std::fetestexcept(FE_ALL_EXCEPT) != flags) {
        std::fprintf(stderr, "fuzz: the host's floating-point environment was changed\n");
        std::abort();
    }
}
template <class F>
void InPlugin(F&& call) {
    AsExport(call, true);
}

}  // namespace fuzz
