/*
 * Counts the processors in the process's affinity mask; if the system gives no mask, falls back to
 * the hardware's count, or 1 when that is unknown.
 */
#include "platform/rtl/Processors.h"

#include <thread>

#ifdef _WIN32
#include <windows.h>
#else
#include <sched.h>
#endif

namespace rtl {

int ProcessorCount() {
#ifdef _WIN32
    DWORD_PTR process = 0, system = 0;
    if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system) && process) {
        int count = 0;
        // Each step clears the lowest set bit: 1011 becomes 1010, 1000, 0, giving 3.
        for (; process; process &= process - 1) ++count;
        return count;
    }
#else
    cpu_set_t allowed;
    if (sched_getaffinity(0, sizeof allowed, &allowed) == 0) return CPU_COUNT(&allowed);
#endif
    const unsigned count = std::thread::hardware_concurrency();
    return count ? int(count) : 1;
}

}  // namespace rtl
