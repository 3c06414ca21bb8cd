#include "hostapi/FloatEnvironment.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace {

// The export running innermost on this thread, whose caller's environment a host entry gets.
// A host entry asks for it at every part an import hands over: on Windows it lives in a slot of
// the system's thread storage, which is a load, where MinGW's thread_local takes a lock and a
// lookup at every access.
#ifdef _WIN32
const DWORD gInnermostSlot = TlsAlloc();
thread_local TPluginFloatEnvironment* gInnermostLocal = nullptr;  // when no slot was had
TPluginFloatEnvironment* Innermost() {
    if (gInnermostSlot == TLS_OUT_OF_INDEXES) return gInnermostLocal;
    return static_cast<TPluginFloatEnvironment*>(TlsGetValue(gInnermostSlot));
}
void SetInnermost(TPluginFloatEnvironment* environment) {
    if (gInnermostSlot == TLS_OUT_OF_INDEXES)
        gInnermostLocal = environment;
    else
        TlsSetValue(gInnermostSlot, environment);
}
#else
thread_local TPluginFloatEnvironment* gInnermost = nullptr;
TPluginFloatEnvironment* Innermost() { return gInnermost; }
void SetInnermost(TPluginFloatEnvironment* environment) { gInnermost = environment; }
#endif

#if defined(__i386__) || defined(__x86_64__)

constexpr std::uint32_t kMxcsrFlags = 0x003F;

std::uint16_t ControlWord() {
    std::uint16_t controlWord;
    asm volatile("fnstcw %0" : "=m"(controlWord));
    return controlWord;
}
std::uint32_t Mxcsr() {
    std::uint32_t mxcsr;
    asm volatile("stmxcsr %0" : "=m"(mxcsr));
    return mxcsr;
}
// Around every host entry: a mode is loaded only when it differs, and the x87 flags are cleared
// only when one that the control word about to be loaded unmasks is raised, since one raised
// under masks would fault at the next x87 instruction once a control word unmasks it. Clearing
// costs most of all once a conversion has set the precision flag, as nearly every one does.
void SetModes(std::uint16_t fromControlWord, std::uint32_t fromMxcsr, std::uint16_t controlWord,
              std::uint32_t mxcsr) {
    if (fromControlWord != controlWord) {
        std::uint16_t status;
        asm volatile("fnstsw %0" : "=m"(status));
        if (status & ~controlWord & 0x3F) asm volatile("fnclex" : : : "memory");
        asm volatile("fldcw %0" : : "m"(controlWord) : "memory");
    }
    // MXCSR's flags are nobody's modes: an unmasked one raises nothing until an SSE instruction
    // meets its exception anew, so only the masks and the rounding are switched.
    if ((fromMxcsr ^ mxcsr) & ~kMxcsrFlags) asm volatile("ldmxcsr %0" : : "m"(mxcsr) : "memory");
}

#endif

}  // namespace

#if defined(_WIN32) && defined(__i386__)

namespace {
constexpr std::uint16_t kX87Masks = 0x003F;
constexpr std::uint32_t kSseMasks = 0x1F80, kSseFlags = 0x003F;

std::uint16_t StoredControlWord(const unsigned char* x87) {
    return std::uint16_t(x87[0] | x87[1] << 8);
}
// The plug-in's modes with no flag raised: the x87 flags go first.
void ResetModes(std::uint16_t controlWord, std::uint32_t mxcsr) {
    asm volatile("fnclex\n\tfldcw %0\n\tldmxcsr %1" : : "m"(controlWord), "m"(mxcsr) : "memory");
}
}  // namespace

TPluginFloatEnvironment::TPluginFloatEnvironment() : outer_(Innermost()) {
    // fnstenv masks every x87 exception once it has stored them; the plug-in's modes follow.
    asm volatile("fnstenv %0\n\tstmxcsr %1" : "=m"(x87_), "=m"(mxcsr_) : : "memory");
    const std::uint16_t controlWord = StoredControlWord(x87_) | kX87Masks;
    const std::uint32_t mxcsr = (mxcsr_ | kSseMasks) & ~kSseFlags;
    ResetModes(controlWord, mxcsr);
    sameModes_ = controlWord == StoredControlWord(x87_) && ((mxcsr ^ mxcsr_) & ~kSseFlags) == 0;
    SetInnermost(this);
}

TPluginFloatEnvironment::~TPluginFloatEnvironment() {
    SetInnermost(outer_);
    asm volatile("fldenv %0\n\tldmxcsr %1" : : "m"(x87_), "m"(mxcsr_) : "memory");
}

#else

TPluginFloatEnvironment::TPluginFloatEnvironment() : outer_(Innermost()) {
    std::feholdexcept(&host_);
#if defined(__x86_64__)
    sameModes_ =
        ControlWord() == host_.__control_word && ((Mxcsr() ^ host_.__mxcsr) & ~kMxcsrFlags) == 0;
#endif
    SetInnermost(this);
}

TPluginFloatEnvironment::~TPluginFloatEnvironment() {
    SetInnermost(outer_);
    std::fesetenv(&host_);
}

#endif

// Only the modes are switched for an entry, not the whole environment: an entry is called for
// every part that an import hands over. A host whose modes are the plug-in's (every exception
// masked, as most hosts run) needs no switch at all; on 32-bit Windows the guard still puts
// back whatever an entry changes.
THostFloatEnvironment::THostFloatEnvironment() {
    const TPluginFloatEnvironment* host = Innermost();
    if (!host || host->sameModes_) return;
    switched_ = true;
#if defined(__i386__) || defined(__x86_64__)
    controlWord_ = ControlWord();
    mxcsr_ = Mxcsr();
#if defined(_WIN32) && defined(__i386__)
    SetModes(controlWord_, mxcsr_, StoredControlWord(host->x87_), host->mxcsr_);
#else
    SetModes(controlWord_, mxcsr_, host->host_.__control_word, host->host_.__mxcsr);
#endif
#else
    std::fegetenv(&plugin_);
    std::fesetenv(&host->host_);
#endif
}

// What the entry left is read again: only on 32-bit Windows does the guard put back what an
// entry changed.
THostFloatEnvironment::~THostFloatEnvironment() {
    if (!switched_) return;
#if defined(__i386__) || defined(__x86_64__)
    SetModes(ControlWord(), Mxcsr(), controlWord_, mxcsr_);
#else
    std::fesetenv(&plugin_);
#endif
}
