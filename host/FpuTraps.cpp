#include "host/FpuTraps.h"

#include <cstdio>

#if !(defined(_WIN32) && defined(__i386__))
#include <cfenv>
#endif

#if defined(_WIN32) && defined(__i386__)

namespace {
constexpr std::uint16_t kTrappingControlWord = 0x1332;  // invalid, zero divide, overflow
constexpr std::uint32_t kTrappingMxcsr = 0x1900;
constexpr std::uint32_t kStatusBits = 0xC7FF;  // all but the stack top

void SetModes(std::uint16_t controlWord, std::uint32_t mxcsr) {
    // The x87 flags are cleared before the control word is loaded; a flag still raised would
    // otherwise trap at a later x87 instruction as soon as its exception is unmasked.
    asm volatile("fnclex\n\tfldcw %0\n\tldmxcsr %1" : : "m"(controlWord), "m"(mxcsr) : "memory");
}
}  // namespace

struct TFpuTraps::TSaved {
    std::uint16_t ControlWord;
    std::uint32_t Mxcsr;
};

TFpuTraps::TFpuTraps(unsigned where) : where_(where), saved_(new TSaved) {
    asm volatile("fnstcw %0\n\tstmxcsr %1" : "=m"(saved_->ControlWord), "=m"(saved_->Mxcsr));
    if (where_ & kAtExports) SetModes(kTrappingControlWord, kTrappingMxcsr);
}

TFpuTraps::~TFpuTraps() {
    if (where_ & kAtExports) SetModes(saved_->ControlWord, saved_->Mxcsr);
    delete saved_;
}

TFpuTraps::TState TFpuTraps::Current() {
    std::uint16_t controlWord, statusWord;
    std::uint32_t mxcsr;
    asm volatile("fnstcw %0\n\tfnstsw %1\n\tstmxcsr %2"
                 : "=m"(controlWord), "=m"(statusWord), "=m"(mxcsr));
    return {controlWord, statusWord & kStatusBits, mxcsr};
}

std::string TFpuTraps::Describe(const TState& state) {
    char text[96];
    std::snprintf(text, sizeof text, "x87 control word 0x%04X, x87 status 0x%04X, MXCSR 0x%04X",
                  unsigned(state.Modes), unsigned(state.Flags), unsigned(state.Sse));
    return text;
}

// The host's own modes, the x87 status word clean (whatever the host had raised itself) and
// MXCSR exactly as the host had it, its own flags included.
TFpuTraps::TState TFpuTraps::InEntryOf(const TState& atExport) {
    return {atExport.Modes, 0, atExport.Sse};
}

// As the runtime resets its modes: the word is loaded as it is, without clearing anything
// first, so a flag raised under the masks before faults at the next x87 instruction.
void TFpuTraps::TrapAndCompute() {
    std::uint16_t controlWord;
    std::uint32_t mxcsr;
    asm volatile("fnstcw %0\n\tstmxcsr %1" : "=m"(controlWord), "=m"(mxcsr));
    asm volatile("fldcw %0\n\tldmxcsr %1"
                 :
                 : "m"(kTrappingControlWord), "m"(kTrappingMxcsr)
                 : "memory");
    double two;
    asm volatile("fld1\n\tfld1\n\tfaddp\n\tfstpl %0" : "=m"(two) : : "st", "st(1)");
    asm volatile("fldcw %0\n\tldmxcsr %1" : : "m"(controlWord), "m"(mxcsr) : "memory");
}

#else

namespace {
constexpr int kTraps = FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW;
}  // namespace

struct TFpuTraps::TSaved {
    std::fenv_t Environment;
};

TFpuTraps::TFpuTraps(unsigned where) : where_(where), saved_(new TSaved) {
    std::fegetenv(&saved_->Environment);
    if (where_ & kAtExports) {
        std::feclearexcept(FE_ALL_EXCEPT);
        feenableexcept(kTraps);
    }
}

TFpuTraps::~TFpuTraps() {
    if (where_ & kAtExports) std::fesetenv(&saved_->Environment);
    delete saved_;
}

TFpuTraps::TState TFpuTraps::Current() {
    return {std::uint32_t(fegetexcept()), std::uint32_t(std::fetestexcept(FE_ALL_EXCEPT)),
            std::uint32_t(std::fegetround())};
}

std::string TFpuTraps::Describe(const TState& state) {
    char text[96];
    std::snprintf(text, sizeof text, "traps 0x%02X, flags 0x%02X, rounding 0x%X",
                  unsigned(state.Modes), unsigned(state.Flags), unsigned(state.Sse));
    return text;
}

// The flags are the host's own: those it had raised when it called the export, all of them in
// MXCSR here, where the arithmetic is SSE's and the x87 status word is the plug-in's to clear.
TFpuTraps::TState TFpuTraps::InEntryOf(const TState& atExport) { return atExport; }

// A flag left raised in the x87 status word ends the process with SIGFPE at the addition of
// extended numbers.
void TFpuTraps::TrapAndCompute() {
    std::fenv_t found;
    std::fegetenv(&found);
    feenableexcept(kTraps);
    volatile long double extended = 1;
    extended = extended + extended;
    volatile double sse = 1;
    sse = sse + sse;
    std::fesetenv(&found);
}

#endif

// An export that the host calls from inside an entry has a state of its own to give back.
void TFpuTraps::BeforeExport() { before_.push_back(Current()); }

void TFpuTraps::AfterExport(const char* name) {
    if (before_.empty()) return;
    Compare(std::string(name) + " returned with", before_.back());
    before_.pop_back();
}

void TFpuTraps::InEntry(const char* entry) {
    // The text is made only for a difference: an entry is called for every point.
    if (!before_.empty() && problem_.empty() && Current() != InEntryOf(before_.back()))
        Compare(std::string(entry) + " was called with", InEntryOf(before_.back()));
    if (where_ & kInEntries) TrapAndCompute();
}

void TFpuTraps::Compare(const std::string& what, const TState& expected) {
    const TState now = Current();
    if (now == expected || !problem_.empty()) return;
    problem_ = what + " " + Describe(now) + ", not " + Describe(expected);
}
