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
#if defined(__i386__) || defined(__x86_64__)
    // Both sides' modes, known from the start of the export, so that a host call never has to
    // read MXCSR: STMXCSR costs as much as the rest of a point's hand-over.
    std::uint16_t hostControlWord_ = 0, pluginControlWord_ = 0;
    std::uint32_t hostMxcsr_ = 0, pluginMxcsr_ = 0;  // the host's with its own flags
#endif
    TPluginFloatEnvironment* outer_;  // the export this one runs inside, if any
};

// For the duration of one host entry: the modes of the host that called the export running on
// this thread, with no x87 status bit raised (nor a condition code) and MXCSR as the host had
// it, its own flags included; then the plug-in's modes again, whatever the entry left. Outside
// every export (a test that calls an entry directly) the entry gets the caller's environment
// as it is, and on 32-bit Windows the caller's modes are put back afterwards.
class THostFloatEnvironment {
public:
    THostFloatEnvironment();
    ~THostFloatEnvironment();
    THostFloatEnvironment(const THostFloatEnvironment&) = delete;
    THostFloatEnvironment& operator=(const THostFloatEnvironment&) = delete;

private:
    const TPluginFloatEnvironment* plugin_;  // null outside every export
#if defined(_WIN32) && defined(__i386__)
    std::uint16_t callerControlWord_ = 0;  // outside every export: what is put back
    std::uint32_t callerMxcsr_ = 0;
#elif !defined(__x86_64__)
    std::fenv_t pluginEnvironment_;
#endif
};
