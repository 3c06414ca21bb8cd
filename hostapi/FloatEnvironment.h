#pragma once
// Whose floating-point environment is in force. A host may run with floating-point exceptions
// unmasked: hosts built with the most common Windows component library run with the x87
// control word 0x1332 and MXCSR 0x1900, where a NaN or a value beyond float range in an
// ordinary comparison or conversion raises a hardware exception that ends the host. Bad data
// must not do that, so the plug-in's code runs in an environment of its own, and the host's
// code, in its entries, in the host's.
//
// One export holds a TPluginFloatEnvironment for as long as it runs; the guard holds a
// THostFloatEnvironment around each host entry it calls. Nothing else touches the environment.
#include <cstdint>

#if !(defined(_WIN32) && defined(__i386__))
#include <cfenv>
#endif

// Saves the caller's environment and puts the plug-in's in force: every exception masked and
// no status flag raised, with the caller's precision and rounding. When it ends, the caller's
// environment is back exactly as it was, status flags included. An export that the host calls
// from inside one of its entries keeps its own caller's environment in the same way.
class TPluginFloatEnvironment {
public:
    TPluginFloatEnvironment();
    ~TPluginFloatEnvironment();
    TPluginFloatEnvironment(const TPluginFloatEnvironment&) = delete;
    TPluginFloatEnvironment& operator=(const TPluginFloatEnvironment&) = delete;

private:
    friend class THostFloatEnvironment;
#if defined(_WIN32) && defined(__i386__)
    // What fnstenv stores (the x87 control, status and tag words and the last instruction)
    // and MXCSR.
    unsigned char x87_[28];
    std::uint32_t mxcsr_;
#else
    std::fenv_t host_;
#endif
    TPluginFloatEnvironment* outer_;  // the export this one runs inside, if any
    bool sameModes_ = false;          // the caller's modes are the plug-in's
};

// Puts in force the environment of the host that called the export running on this thread, for
// the duration of one host entry; then the plug-in's again. Outside every export (a test that
// calls an entry directly) it changes nothing.
class THostFloatEnvironment {
public:
    THostFloatEnvironment();
    ~THostFloatEnvironment();
    THostFloatEnvironment(const THostFloatEnvironment&) = delete;
    THostFloatEnvironment& operator=(const THostFloatEnvironment&) = delete;

private:
    bool switched_ = false;
#if defined(__i386__) || defined(__x86_64__)
    std::uint16_t controlWord_ = 0;
    std::uint32_t mxcsr_ = 0;
#else
    std::fenv_t plugin_;
#endif
};
