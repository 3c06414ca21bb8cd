/*
 * Replaces the global operator new and delete with versions over malloc and free which, while
 * tracking is on, record each live block with its size and serial number. Starting empties the
 * record and notes the current serial, and the allocation count is the distance from there, still
 * readable after stopping. The state is plain globals without a lock, so tracked code must
 * allocate from one thread at a time.
 */
#include "tests/support/AllocationTracker.h"

#include <cstdlib>
#include <new>
#include <unordered_map>

namespace {

// The map's own nodes come from malloc, so tracking never re-enters operator new.
template <class T>
struct MallocAllocator {
    using value_type = T;
    MallocAllocator() = default;
    // The map rebinds its allocator to its own node types, which needs this conversion.
    template <class U>
    MallocAllocator(const MallocAllocator<U>&) {}
    T* allocate(std::size_t n) {
        if (void* p = std::malloc(n * sizeof(T))) return static_cast<T*>(p);
        throw std::bad_alloc();
    }
    void deallocate(T* p, std::size_t) { std::free(p); }
    template <class U>
    bool operator==(const MallocAllocator<U>&) const {
        return true;
    }
};

using TLive = std::unordered_map<const void*, alloctest::TBlock, std::hash<const void*>,
                                 std::equal_to<const void*>,
                                 MallocAllocator<std::pair<const void* const, alloctest::TBlock>>>;
bool gTracking = false;
unsigned long long gSerial = 0, gSerialAtStart = 0;
// The map is never destroyed, so deletes that run during program exit can still reach it.
TLive& Blocks() {
    static TLive* live = new (std::malloc(sizeof(TLive))) TLive();
    return *live;
}

void* Allocate(std::size_t size) {
    // malloc(0) may return null, which would look like a failure here, so an empty request takes
    // one byte.
    void* p = std::malloc(size ? size : 1);
    if (!p) throw std::bad_alloc();
    if (gTracking) {
        gTracking = false;
        // Assignment replaces an entry left by a block that was freed at this address while
        // tracking was off.
        Blocks()[p] = alloctest::TBlock{size, ++gSerial};
        gTracking = true;
    }
    return p;
}
void Release(void* p) noexcept {
    if (!p) return;
    if (gTracking) {
        gTracking = false;
        // Erasing a block that was allocated before tracking began does nothing.
        Blocks().erase(p);
        gTracking = true;
    }
    std::free(p);
}

}  // namespace

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void operator delete(void* p) noexcept { Release(p); }
void operator delete[](void* p) noexcept { Release(p); }
void operator delete(void* p, std::size_t) noexcept { Release(p); }
void operator delete[](void* p, std::size_t) noexcept { Release(p); }

namespace alloctest {

void StartTracking() {
    gTracking = false;
    Blocks().clear();
    gSerialAtStart = gSerial;
    gTracking = true;
}
void StopTracking() { gTracking = false; }
unsigned long long Allocations() { return gSerial - gSerialAtStart; }
// Gives a copy of the entry, or nothing for a block not recorded since the last start; tracking is
// left as it was found.
std::optional<TBlock> Live(const void* block) {
    bool was = gTracking;
    gTracking = false;
    auto it = Blocks().find(block);
    std::optional<TBlock> found;
    if (it != Blocks().end()) found = it->second;
    gTracking = was;
    return found;
}

}  // namespace alloctest
