#include "hostapi/HostGuard.h"

#include <cstdint>
#include <cstdio>
#include <exception>
#include <string>

#include "hostapi/FloatEnvironment.h"

#if defined(_WIN32) && defined(__i386__)
#include <windows.h>
#endif

namespace {

// What the guarded call left: a C++ exception is caught on our side of the boundary, in the
// frame that makes the call, so none ever travels through the registration frame below.
struct TGuardedCall {
    void (*Call)(void*);
    void* Data;
    std::exception_ptr Error;
};

void GuardedCallBody(void* p) noexcept {
    auto& guarded = *static_cast<TGuardedCall*>(p);
    try {
        guarded.Call(guarded.Data);
    } catch (...) {
        guarded.Error = std::current_exception();
    }
}

}  // namespace

#if defined(_WIN32) && defined(__i386__)

// GCC has no __try on i386, so the registration frame is built by hand.
//
// CallGuarded(body, data, &code) pushes an EXCEPTION_REGISTRATION record on fs:[0] (next,
// handler, then two words of its own: the exception code and the frame pointer of the way
// back), calls body(data), removes the record and returns 0. When anything inside raises, the
// system offers the exception to orv_guard_handler in its search pass. The handler takes it:
// it stores the code, lets RtlUnwind run the unwinding handlers of every frame registered
// above ours (the host's own clean-ups), which leaves fs:[0] at our record, then abandons the
// dispatcher's and the host's stack by setting esp back to the record and jumping to the way
// back, which returns 1 with the code. That way also empties the x87 stack, which the abandoned
// code may have left full, and restores the callee-saved registers. The floating-point modes
// are put back on both ways by the THostFloatEnvironment around the call.
//
// RtlUnwind does not keep ebx, esi and edi on every system, so nothing after it relies on a
// register: the record's address is read again from the handler's arguments.
//
// The frame exists only for the duration of one host call; an exception raised by our own code
// at any other time never meets it.
namespace {

// One function holds both the call and the handler, so each label exists once.
__attribute__((naked, noinline, noclone)) int CallGuarded(void (*body)(void*), void* data,
                                                          std::uint32_t* code) {
    asm(R"(
        pushl %ebp
        movl %esp, %ebp
        pushl %ebx
        pushl %esi
        pushl %edi
        subl $8, %esp               # the body called on the stack alignment it was given
        pushl %ebp                  # record + 12: the way back
        pushl $0                    # record + 8: the exception code
        pushl $orv_guard_handler    # record + 4
        pushl %fs:0                 # record + 0: the next record
        movl %esp, %fs:0
        pushl 12(%ebp)
        call *8(%ebp)
        xorl %eax, %eax
        jmp orv_guard_leave

    orv_guard_recover:              # %esp at the record, which RtlUnwind left on top of the chain
        movl 12(%esp), %ebp
        cld
        fninit                      # the abandoned code may have left values on the x87 stack
        movl 8(%esp), %ecx
        movl 16(%ebp), %edx
        movl %ecx, (%edx)
        movl $1, %eax

    orv_guard_leave:
        leal -36(%ebp), %esp
        popl %ecx
        movl %ecx, %fs:0
        leal -12(%ebp), %esp
        popl %edi
        popl %esi
        popl %ebx
        popl %ebp
        ret

        .p2align 4
    orv_guard_handler:              # (EXCEPTION_RECORD*, record, CONTEXT*, dispatcher), cdecl
        movl 4(%esp), %eax
        testl $6, 4(%eax)           # EXCEPTION_UNWINDING | EXCEPTION_EXIT_UNWIND
        jnz 1f
        movl 8(%esp), %edx
        movl (%eax), %ecx
        movl %ecx, 8(%edx)
        pushl $0                    # RtlUnwind(record, way back, exception, 0)
        pushl %eax
        pushl $2f
        pushl %edx
        call _RtlUnwind@16
    2:  movl 8(%esp), %esp
        jmp orv_guard_recover
    1:  movl $1, %eax               # ExceptionContinueSearch
        ret
    )");
}

// Runs the call; true, with the code, when a structured exception ended it.
bool RunGuarded(TGuardedCall& guarded, std::uint32_t& code) {
    return CallGuarded(&GuardedCallBody, &guarded, &code) != 0;
}

constexpr std::uint32_t kStackOverflow = 0xC00000FD;

// An overflow has used up the stack's guard page, so the next one would find none and end the
// thread. Like the C runtime's _resetstkoflw, this makes the page just below the frame it runs
// in the guard page again, unless that would leave too little of the stack below it; the pages
// under it stay committed and are grown into as before.
void RestoreStackGuard() {
    SYSTEM_INFO system;
    GetSystemInfo(&system);
    const std::uintptr_t page = system.dwPageSize;
    const auto here = reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
    const std::uintptr_t guard = (here & ~(page - 1)) - page;
    MEMORY_BASIC_INFORMATION region;
    if (!VirtualQuery(reinterpret_cast<void*>(guard), &region, sizeof region)) return;
    if (guard < reinterpret_cast<std::uintptr_t>(region.AllocationBase) + 2 * page) return;
    DWORD previous;
    void* at = reinterpret_cast<void*>(guard);
    if (VirtualAlloc(at, page, MEM_COMMIT, PAGE_READWRITE))
        VirtualProtect(at, page, PAGE_READWRITE | PAGE_GUARD, &previous);
}

}  // namespace

#else

namespace {

bool RunGuarded(TGuardedCall& guarded, std::uint32_t&) {
    GuardedCallBody(&guarded);
    return false;
}

constexpr std::uint32_t kStackOverflow = 0;  // no such thing is caught here
void RestoreStackGuard() {}

}  // namespace

#endif

void GuardHostCall(const char* entry, void (*call)(void*), void* data) {
    TGuardedCall guarded{call, data, nullptr};
    std::uint32_t code = 0;
    bool raised;
    {
        const THostFloatEnvironment hostEnvironment;
        raised = RunGuarded(guarded, code);
    }
    if (raised) {
        if (code == kStackOverflow) RestoreStackGuard();
        char text[16];
        std::snprintf(text, sizeof text, "%08lX", static_cast<unsigned long>(code));
        throw EHostError(std::string(entry) + " raised exception " + text);
    }
    if (!guarded.Error) return;
    try {
        std::rethrow_exception(guarded.Error);
    } catch (const std::exception& e) {
        throw EHostError(std::string(entry) + " raised an exception: " + e.what());
    } catch (...) {
        throw EHostError(std::string(entry) + " raised an exception");
    }
}
