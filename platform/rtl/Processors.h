#pragma once
// How many processors this process may run on: those its affinity allows, which on a shared
// or restricted machine may be fewer than the machine has.
namespace rtl {

int ProcessorCount();

}  // namespace rtl
