#pragma once
// The one way into the host. The host is built separately, in any language: its entries may
// raise Win32 structured exceptions (how most compilers other than ours raise their errors, and
// what a fault in its code becomes), which pass by every C++ catch and would end the host's own
// process. Every call of a host entry is made through GuardHostCall, which turns whatever the
// entry raises into an EHostError, so the callers' ordinary catches decide what a failure costs.
#include <type_traits>

#include "platform/rtl/Exceptions.h"

// A host entry raised instead of returning. The text names the entry and what it raised:
// "AddPoint raised exception C0000005" for a structured exception (its code in hex),
// "AddPoint raised an exception: <what>" for a C++ exception.
class EHostError : public Exception {
    using Exception::Exception;
};

// Calls call(data), the call of the host entry named `entry`, and raises EHostError when the
// call raises anything. The entry runs in the host's floating-point environment, and the
// plug-in's is in force again afterwards, also after the entry raised (FloatEnvironment.h). On
// 32-bit Windows structured exceptions are caught too: the host's frames are unwound by the
// system and abandoned, and after a stack overflow the stack's guard page is put back, so that the
// next overflow is caught as well. Elsewhere there is no such thing and only C++ exceptions are
// turned.
void GuardHostCall(const char* entry, void (*call)(void*), void* data);

template <class F>
void GuardHostCall(const char* entry, F&& call) {
    GuardHostCall(
        entry, [](void* f) { (*static_cast<std::remove_reference_t<F>*>(f))(); }, &call);
}
