#pragma once
// A host that runs with floating-point exceptions unmasked, as hosts built with the most common
// Windows component library do, and checks that the plug-in leaves its floating-point
// environment as it found it: after every export exactly, status flags included, and inside
// every host entry, which finds the host's own modes, no x87 status bit raised and MXCSR as
// the host had it when it called the export.
#include <cstdint>
#include <string>
#include <vector>

class TFpuTraps {
public:
    // Where invalid operation, division by zero and overflow are unmasked: on 32-bit Windows
    // with the x87 control word 0x1332 and MXCSR 0x1900, elsewhere with feenableexcept.
    enum TWhere : unsigned {
        // In the whole host, from the construction on, with every flag cleared: each export
        // is called so.
        kAtExports = 1,
        // In each entry, as its runtime resets its modes on the way in: the entry loads them,
        // computes with the x87 unit (where a flag left raised would fault now) and puts back
        // the modes it found. The exports are called in whatever modes the host has.
        kInEntries = 2,
    };
    explicit TFpuTraps(unsigned where = kAtExports);
    // Puts back the environment that was in force before.
    ~TFpuTraps();
    TFpuTraps(const TFpuTraps&) = delete;
    TFpuTraps& operator=(const TFpuTraps&) = delete;

    // Around each export: what it must give back, and what the entries it calls must see.
    void BeforeExport();
    void AfterExport(const char* name);
    // First thing in every host entry, before any work of the entry's own.
    void InEntry(const char* entry);

    // The first difference found, as "RunPlugin returned with ..., not ..."; empty while there
    // is none.
    const std::string& Problem() const { return problem_; }

private:
    // Windows: the x87 control word, its status word without the stack top (the flags and the
    // condition codes) and MXCSR. Elsewhere: the exceptions that trap, the raised flags and the
    // rounding mode.
    struct TState {
        std::uint32_t Modes = 0, Flags = 0, Sse = 0;
        bool operator==(const TState&) const = default;
    };
    static TState Current();
    static std::string Describe(const TState& state);
    // What an entry must find, called by an export that was called in `atExport`.
    static TState InEntryOf(const TState& atExport);
    static void TrapAndCompute();
    void Compare(const std::string& what, const TState& expected);

    unsigned where_;
    std::vector<TState> before_;  // of each export running, the innermost last
    std::string problem_;
    struct TSaved;
    TSaved* saved_;
};
