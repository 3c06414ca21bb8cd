/*
 * Narrows float64 coordinate pairs to float32 in one of three loops, reached through a function
 * pointer. Each vector loop takes whole blocks and hands its remainder to the next narrower one,
 * so seven points under AVX2 go as four, two and one. The loops agree because each compares the
 * magnitude with the same limit and zeroes what fails. The vector stores write several floats from
 * &X on, which needs TVertex2 to be two adjacent floats.
 */
#include "shapefile/Narrowing.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <initializer_list>

#include "platform/rtl/ByteReader.h"
#include "shapefile/Format.h"

#if defined(__i386__) || defined(__x86_64__)
#define ORV_X86 1
#include <immintrin.h>
#endif

namespace shp {

namespace {

constexpr bool kLittleEndian = std::endian::native == std::endian::little;

// The bytes need not be aligned for a double; memcpy reads them without relying on that.
inline double LoadCoordinate(const unsigned char* bytes) {
    if constexpr (kLittleEndian) {
        double value;
        std::memcpy(&value, bytes, sizeof value);
        return value;
    } else {
        return rtl::LoadF64LE(bytes);
    }
}
// Written as `<` so that NaN fails the test and gives 0. The test must guard the cast, which is
// undefined for a value outside float's range: 1e39 gives 0, while -0.0 passes and keeps its sign.
inline float NarrowCoordinate(double value) {
    return std::fabs(value) < kFloatLimit ? static_cast<float>(value) : 0.0f;
}

void NarrowScalar(const unsigned char* points, TVertex2* vertices, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        vertices[i].X = NarrowCoordinate(LoadCoordinate(points + i * kPointSize));
        vertices[i].Y = NarrowCoordinate(LoadCoordinate(points + i * kPointSize + 8));
    }
}

#if defined(ORV_X86)

// The vector widths mask a coordinate outside the range to +0 before it is converted (the
// comparison is false for NaN), so the conversion never meets a value that could raise or set
// a flag beyond inexact, and 0 converts to 0 as the scalar path stores it.

__attribute__((target("sse2"))) void NarrowSse2(const unsigned char* points, TVertex2* vertices,
                                                std::size_t count) {
    // All bits but the sign: the AND gives the absolute value, so one comparison covers both ends
    // of the range.
    const __m128d magnitude = _mm_castsi128_pd(_mm_set1_epi64x(0x7FFFFFFFFFFFFFFF));
    const __m128d limit = _mm_set1_pd(kFloatLimit);
    std::size_t i = 0;
    for (; i + 2 <= count; i += 2) {
        // One point a register.
        __m128d first = _mm_loadu_pd(reinterpret_cast<const double*>(points + i * kPointSize));
        __m128d second =
            _mm_loadu_pd(reinterpret_cast<const double*>(points + (i + 1) * kPointSize));
        // The comparison gives all ones or all zeros for each coordinate, so the AND keeps a value
        // whole or clears it without a branch; X can be cleared while Y stays.
        first = _mm_and_pd(first, _mm_cmplt_pd(_mm_and_pd(first, magnitude), limit));
        second = _mm_and_pd(second, _mm_cmplt_pd(_mm_and_pd(second, magnitude), limit));
        // Each conversion leaves its two floats in the low half of a register; movelh puts the
        // second pair above the first, giving X0 Y0 X1 Y1.
        _mm_storeu_ps(&vertices[i].X, _mm_movelh_ps(_mm_cvtpd_ps(first), _mm_cvtpd_ps(second)));
    }
    NarrowScalar(points + i * kPointSize, vertices + i, count - i);
}

__attribute__((target("avx2"))) void NarrowAvx2(const unsigned char* points, TVertex2* vertices,
                                                std::size_t count) {
    const __m256d magnitude = _mm256_castsi256_pd(_mm256_set1_epi64x(0x7FFFFFFFFFFFFFFF));
    const __m256d limit = _mm256_set1_pd(kFloatLimit);
    std::size_t i = 0;
    for (; i + 4 <= count; i += 4) {
        // Two points a register, their four coordinates in the order the host takes them.
        __m256d first = _mm256_loadu_pd(reinterpret_cast<const double*>(points + i * kPointSize));
        __m256d second =
            _mm256_loadu_pd(reinterpret_cast<const double*>(points + (i + 2) * kPointSize));
        first =
            _mm256_and_pd(first, _mm256_cmp_pd(_mm256_and_pd(first, magnitude), limit, _CMP_LT_OQ));
        second = _mm256_and_pd(second,
                               _mm256_cmp_pd(_mm256_and_pd(second, magnitude), limit, _CMP_LT_OQ));
        _mm_storeu_ps(&vertices[i].X, _mm256_cvtpd_ps(first));
        _mm_storeu_ps(&vertices[i + 2].X, _mm256_cvtpd_ps(second));
    }
    NarrowSse2(points + i * kPointSize, vertices + i, count - i);
}

bool ProcessorHas(TNarrowing width) {
    __builtin_cpu_init();
    switch (width) {
    case TNarrowing::Scalar: return true;
    case TNarrowing::Sse2: return __builtin_cpu_supports("sse2");
    case TNarrowing::Avx2: return __builtin_cpu_supports("avx2");
    }
    return false;
}

#else

bool ProcessorHas(TNarrowing width) { return width == TNarrowing::Scalar; }

#endif

using TNarrow = void (*)(const unsigned char*, TVertex2*, std::size_t);

// Looks only at the build, not at the processor: a caller that names a width must know it is
// available, or the loop may meet instructions the processor lacks.
TNarrow NarrowAt(TNarrowing width) {
    switch (width) {
#if defined(ORV_X86)
    case TNarrowing::Avx2:
        if constexpr (kLittleEndian) return &NarrowAvx2;
        break;
    case TNarrowing::Sse2:
        if constexpr (kLittleEndian) return &NarrowSse2;
        break;
#endif
    default: break;
    }
    return &NarrowScalar;
}

}  // namespace

bool NarrowingAvailable(TNarrowing width) { return ProcessorHas(width); }

// The static is initialised once even when several threads arrive together, and the widths are
// tried widest first because the first available one wins.
TNarrowing MachineNarrowing() {
    static const TNarrowing widest = [] {
        for (TNarrowing width : {TNarrowing::Avx2, TNarrowing::Sse2})
            if (NarrowingAvailable(width)) return width;
        return TNarrowing::Scalar;
    }();
    return widest;
}

void NarrowPoints(const unsigned char* points, TVertex2* vertices, std::size_t count) {
    static const TNarrow narrow = NarrowAt(MachineNarrowing());
    narrow(points, vertices, count);
}

// Looks the loop up at each call, so several widths can be run in one process.
void NarrowPoints(TNarrowing width, const unsigned char* points, TVertex2* vertices,
                  std::size_t count) {
    NarrowAt(width)(points, vertices, count);
}

}  // namespace shp
