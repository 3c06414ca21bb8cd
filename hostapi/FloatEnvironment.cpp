#include "hostapi/FloatEnvironment.h"

namespace {

// The export running innermost on this thread, whose caller's environment a host entry gets.
thread_local TPluginFloatEnvironment* gInnermost = nullptr;

#if defined(__i386__) || defined(__x86_64__)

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
// The x87 flags go first: one raised under masks would fault at the next x87 instruction as
// soon as a control word unmasks it.
void SetModes(std::uint16_t controlWord, std::uint32_t mxcsr) {
    asm volatile("fnclex\n\tfldcw %0\n\tldmxcsr %1" : : "m"(controlWord), "m"(mxcsr) : "memory");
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

TPluginFloatEnvironment::TPluginFloatEnvironment() : outer_(gInnermost) {
    // fnstenv masks every x87 exception once it has stored them; the plug-in's modes follow.
    asm volatile("fnstenv %0\n\tstmxcsr %1" : "=m"(x87_), "=m"(mxcsr_) : : "memory");
    SetModes(StoredControlWord(x87_) | kX87Masks, (mxcsr_ | kSseMasks) & ~kSseFlags);
    gInnermost = this;
}

TPluginFloatEnvironment::~TPluginFloatEnvironment() {
    gInnermost = outer_;
    asm volatile("fldenv %0\n\tldmxcsr %1" : : "m"(x87_), "m"(mxcsr_) : "memory");
}

#else

TPluginFloatEnvironment::TPluginFloatEnvironment() : outer_(gInnermost) {
    std::feholdexcept(&host_);
    gInnermost = this;
}

TPluginFloatEnvironment::~TPluginFloatEnvironment() {
    gInnermost = outer_;
    std::fesetenv(&host_);
}

#endif

// Only the modes are switched for an entry, not the whole environment: an entry is called for
// every part that an import hands over.
THostFloatEnvironment::THostFloatEnvironment() {
    const TPluginFloatEnvironment* host = gInnermost;
    if (!host) return;
    switched_ = true;
#if defined(__i386__) || defined(__x86_64__)
    controlWord_ = ControlWord();
    mxcsr_ = Mxcsr();
#if defined(_WIN32) && defined(__i386__)
    SetModes(StoredControlWord(host->x87_), host->mxcsr_);
#else
    SetModes(host->host_.__control_word, host->host_.__mxcsr);
#endif
#else
    std::fegetenv(&plugin_);
    std::fesetenv(&host->host_);
#endif
}

THostFloatEnvironment::~THostFloatEnvironment() {
    if (!switched_) return;
#if defined(__i386__) || defined(__x86_64__)
    SetModes(controlWord_, mxcsr_);
#else
    std::fesetenv(&plugin_);
#endif
}
