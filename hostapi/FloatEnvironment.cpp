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

constexpr std::uint16_t kStatusBits = 0xC7FF;      // all but the stack top
constexpr std::uint16_t kConditionCodes = 0x4700;  // C3, C2, C1, C0

std::uint16_t ControlWord() {
    std::uint16_t controlWord;
    asm volatile("fnstcw %0" : "=m"(controlWord));
    return controlWord;
}

// Rare: the plug-in's work since the last entry raised an x87 flag (a NaN compared, a denormal
// loaded, a bound shown) or left a condition code. FNCLEX keeps the condition codes; comparing
// 1 with 0 clears them and raises nothing.
__attribute__((noinline, cold)) void ClearStatus(std::uint16_t status) {
    if (status & kConditionCodes) asm volatile("fldz\n\tfld1\n\tfcompp" : : : "st", "st(1)");
    asm volatile("fnclex" : : : "memory");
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
}  // namespace

TPluginFloatEnvironment::TPluginFloatEnvironment() : outer_(Innermost()) {
    // fnstenv masks every x87 exception once it has stored them; the plug-in's modes follow,
    // the x87 flags cleared first.
    asm volatile("fnstenv %0\n\tstmxcsr %1" : "=m"(x87_), "=m"(mxcsr_) : : "memory");
    hostControlWord_ = StoredControlWord(x87_);
    hostMxcsr_ = mxcsr_;
    pluginControlWord_ = hostControlWord_ | kX87Masks;
    pluginMxcsr_ = (mxcsr_ | kSseMasks) & ~kSseFlags;
    asm volatile("fnclex\n\tfldcw %0\n\tldmxcsr %1"
                 :
                 : "m"(pluginControlWord_), "m"(pluginMxcsr_)
                 : "memory");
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
    hostControlWord_ = host_.__control_word;
    hostMxcsr_ = host_.__mxcsr;
    pluginControlWord_ = ControlWord();
    asm volatile("stmxcsr %0" : "=m"(pluginMxcsr_));
#endif
    SetInnermost(this);
}

TPluginFloatEnvironment::~TPluginFloatEnvironment() {
    SetInnermost(outer_);
    std::fesetenv(&host_);
}

#endif

#if defined(__i386__) || defined(__x86_64__)

// An entry is called for every point an import hands over, so this is the cheapest form: one
// read of the status word, which is clean nearly always, and MXCSR loaded, never read (STMXCSR
// costs as much as the rest of the hand-over). A control word is loaded only where the two
// sides' differ: FLDCW of another word stalls the processor.
THostFloatEnvironment::THostFloatEnvironment() : plugin_(Innermost()) {
    if (!plugin_) {
#if defined(_WIN32) && defined(__i386__)
        asm volatile("fnstcw %0\n\tstmxcsr %1" : "=m"(callerControlWord_), "=m"(callerMxcsr_));
#endif
        return;
    }
    // Whatever the modes: a flag raised under the plug-in's masks faults at the entry's first
    // x87 instruction once the entry unmasks it itself, as some hosts' runtimes do.
    std::uint16_t status;
    asm volatile("fnstsw %0" : "=a"(status));
    if (status & kStatusBits) [[unlikely]]
        ClearStatus(status);
    if (plugin_->hostControlWord_ != plugin_->pluginControlWord_)
        asm volatile("fldcw %0" : : "m"(plugin_->hostControlWord_) : "memory");
    asm volatile("ldmxcsr %0" : : "m"(plugin_->hostMxcsr_) : "memory");
}

// Also after a structured exception, which the guard has met with FNINIT. What the entry left
// of its own flags raises nothing under the plug-in's masks.
THostFloatEnvironment::~THostFloatEnvironment() {
    if (!plugin_) {
#if defined(_WIN32) && defined(__i386__)
        // The caller's word may unmask a flag that the entry left: that would fault at the
        // caller's next x87 instruction.
        if (ControlWord() != callerControlWord_) {
            std::uint16_t status;
            asm volatile("fnstsw %0" : "=a"(status));
            if (status & ~callerControlWord_ & kX87Masks) asm volatile("fnclex" : : : "memory");
            asm volatile("fldcw %0" : : "m"(callerControlWord_) : "memory");
        }
        asm volatile("ldmxcsr %0" : : "m"(callerMxcsr_) : "memory");
#endif
        return;
    }
    if (ControlWord() != plugin_->pluginControlWord_)
        asm volatile("fldcw %0" : : "m"(plugin_->pluginControlWord_) : "memory");
    asm volatile("ldmxcsr %0" : : "m"(plugin_->pluginMxcsr_) : "memory");
}

#else

THostFloatEnvironment::THostFloatEnvironment() : plugin_(Innermost()) {
    if (!plugin_) return;
    std::fegetenv(&pluginEnvironment_);
    std::fesetenv(&plugin_->host_);
}

THostFloatEnvironment::~THostFloatEnvironment() {
    if (plugin_) std::fesetenv(&pluginEnvironment_);
}

#endif
