#pragma once
// Marks memory that is owned but must not be touched, so that an AddressSanitizer build reports
// an access to it as if it lay outside its allocation; every other build compiles these away.
#include <cstddef>

#if defined(__SANITIZE_ADDRESS__)
#define ORV_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ORV_ADDRESS_SANITIZER 1
#endif
#endif

#if defined(ORV_ADDRESS_SANITIZER)
#include <sanitizer/asan_interface.h>
#endif

namespace rtl {

inline void PoisonMemory(const void* address, std::size_t size) {
#if defined(ORV_ADDRESS_SANITIZER)
    ASAN_POISON_MEMORY_REGION(address, size);
#else
    (void)address;
    (void)size;
#endif
}

inline void UnpoisonMemory(const void* address, std::size_t size) {
#if defined(ORV_ADDRESS_SANITIZER)
    ASAN_UNPOISON_MEMORY_REGION(address, size);
#else
    (void)address;
    (void)size;
#endif
}

}  // namespace rtl
