#pragma once
// A host that runs with floating-point exceptions unmasked, as hosts built with the most common
// Windows component library do, and checks that the plug-in leaves its floating-point
// environment as it found it: after every export exactly, status flags included, and inside
// every host entry, which runs in the host's own modes.
#include <cstdint>
#include <string>
#include <vector>

class TFpuTraps {
public:
    // Unmasks invalid operation, division by zero and overflow, and clears every flag: on
    // 32-bit Windows the x87 control word 0x1332 and MXCSR 0x1900, elsewhere feenableexcept.
    TFpuTraps();
    // Puts back the environment that was in force before.
    ~TFpuTraps();
    TFpuTraps(const TFpuTraps&) = delete;
    TFpuTraps& operator=(const TFpuTraps&) = delete;

    // Around each export: what it must give back, and what the entries it calls must see.
    void BeforeExport();
    void AfterExport(const char* name);
    // At the start of every host entry.
    void InEntry(const std::string& entry);

    // The first difference found, as "RunPlugin returned with ..., not ..."; empty while there
    // is none.
    const std::string& Problem() const { return problem_; }

private:
    // Windows: the x87 control word, its exception flags and MXCSR. Elsewhere: the exceptions
    // that trap, the rounding mode and the raised flags.
    struct TState {
        std::uint32_t Modes = 0, Flags = 0, Sse = 0;
    };
    static TState Current();
    static std::string Describe(const TState& state, bool withFlags);
    void Compare(const std::string& what, const TState& expected, bool withFlags);

    std::vector<TState> before_;  // of each export running, the innermost last
    std::string problem_;
    struct TSaved;
    TSaved* saved_;
};
