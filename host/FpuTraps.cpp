/*
 * Unmasks floating-point exceptions for the lifetime of one object and notes the first time the
 * environment differs from the one expected. The same members are written twice: with inline
 * assembly for the x87 unit and MXCSR on 32-bit Windows, with the fenv functions elsewhere.
 * BeforeExport pushes a snapshot, InEntry compares with the innermost one, and AfterExport
 * compares with it and pops it, so the two export calls must come in pairs. The environment
 * belongs to a thread, so the object must be destroyed on the thread that made it.
 */
#include "host/FpuTraps.h"

#include <cstdio>

#if !(defined(_WIN32) && defined(__i386__))
#include <cfenv>
#endif

#if defined(_WIN32) && defined(__i386__)

namespace {
// A set bit among the low six masks an exception: 0x32 sets bits 1, 4 and 5 and leaves 0, 2 and 3
// clear, which are the three that trap.
constexpr std::uint16_t kTrappingControlWord = 0x1332;  // invalid, zero divide, overflow
// The mask bits of MXCSR are 7 to 12: bits 8, 11 and 12 are set here, so 7, 9 and 10 trap. The low
// six bits are zero, so loading this value clears the SSE flags too.
constexpr std::uint32_t kTrappingMxcsr = 0x1900;
constexpr std::uint32_t kX87Flags = 0x3F;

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

TFpuTraps::TFpuTraps() : saved_(new TSaved) {
    asm volatile("fnstcw %0\n\tstmxcsr %1" : "=m"(saved_->ControlWord), "=m"(saved_->Mxcsr));
    SetModes(kTrappingControlWord, kTrappingMxcsr);
}

TFpuTraps::~TFpuTraps() {
    SetModes(saved_->ControlWord, saved_->Mxcsr);
    delete saved_;
}

TFpuTraps::TState TFpuTraps::Current() {
    std::uint16_t controlWord, statusWord;
    std::uint32_t mxcsr;
    // The "fn" forms store without first waiting on a pending exception, so taking a snapshot does
    // not itself trap.
    asm volatile("fnstcw %0\n\tfnstsw %1\n\tstmxcsr %2"
                 : "=m"(controlWord), "=m"(statusWord), "=m"(mxcsr));
    return {controlWord, statusWord & kX87Flags, mxcsr};
}

std::string TFpuTraps::Describe(const TState& state, bool withFlags) {
    char text[96];
    if (withFlags)
        std::snprintf(text, sizeof text, "x87 control word 0x%04X, x87 flags 0x%02X, MXCSR 0x%04X",
                      unsigned(state.Modes), unsigned(state.Flags), unsigned(state.Sse));
    else
        std::snprintf(text, sizeof text, "x87 control word 0x%04X, MXCSR 0x%04X",
                      unsigned(state.Modes), unsigned(state.Sse));
    return text;
}

#else

namespace {
constexpr int kTraps = FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW;
}  // namespace

struct TFpuTraps::TSaved {
    std::fenv_t Environment;
};

TFpuTraps::TFpuTraps() : saved_(new TSaved) {
    std::fegetenv(&saved_->Environment);
    // Flags left by earlier code are cleared before the traps are enabled, so that a stale one
    // cannot fire.
    std::feclearexcept(FE_ALL_EXCEPT);
    feenableexcept(kTraps);
}

TFpuTraps::~TFpuTraps() {
    std::fesetenv(&saved_->Environment);
    delete saved_;
}

TFpuTraps::TState TFpuTraps::Current() {
    return {std::uint32_t(fegetexcept()), std::uint32_t(std::fetestexcept(FE_ALL_EXCEPT)),
            std::uint32_t(std::fegetround())};
}

std::string TFpuTraps::Describe(const TState& state, bool withFlags) {
    char text[96];
    if (withFlags)
        std::snprintf(text, sizeof text, "traps 0x%02X, flags 0x%02X, rounding 0x%X",
                      unsigned(state.Modes), unsigned(state.Flags), unsigned(state.Sse));
    else
        std::snprintf(text, sizeof text, "traps 0x%02X, rounding 0x%X", unsigned(state.Modes),
                      unsigned(state.Sse));
    return text;
}

#endif

// An export that the host calls from inside an entry has a state of its own to give back.
void TFpuTraps::BeforeExport() { before_.push_back(Current()); }

void TFpuTraps::AfterExport(const char* name) {
    // Without a matching BeforeExport there is nothing to compare with, and back() on an empty
    // vector would be undefined.
    if (before_.empty()) return;
    Compare(std::string(name) + " returned with", before_.back(), true);
    before_.pop_back();
}

// An entry runs in the host's modes, those before the export that calls it; its flags are the
// host's own business.
void TFpuTraps::InEntry(const std::string& entry) {
    if (!before_.empty()) Compare(entry + " was called with", before_.back(), false);
}

void TFpuTraps::Compare(const std::string& what, const TState& expected, bool withFlags) {
    const TState now = Current();
    const bool same = now.Modes == expected.Modes && now.Sse == expected.Sse &&
                      (!withFlags || now.Flags == expected.Flags);
    if (same || !problem_.empty()) return;
    problem_ = what + " " + Describe(now, withFlags) + ", not " + Describe(expected, withFlags);
}
