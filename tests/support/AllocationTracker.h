#pragma once
// Which heap blocks are live, with their sizes, and how many were allocated, while tracking is
// on. A test executable that has AllocationTracker.cpp among its sources has the global
// operator new and delete replaced for this.
#include <cstddef>
#include <optional>

namespace alloctest {

struct TBlock {
    std::size_t Size;
    unsigned long long Serial;  // tells a freed block from a new one at the same address
};

void StartTracking();  // forgets what was tracked before
void StopTracking();
// A block allocated while tracking and not freed since; nullopt when there is none.
std::optional<TBlock> Live(const void* block);
// The blocks allocated since tracking started, freed or not.
unsigned long long Allocations();

}  // namespace alloctest
