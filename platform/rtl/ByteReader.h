#pragma once
// Decoding of integers and floats from file bytes with an explicit byte order. Binary reads
// copy bytes into a buffer and decode from there; nothing casts file bytes into structs.
#include <cstdint>
#include <cstring>

namespace rtl {

inline std::uint32_t LoadU32LE(const unsigned char* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
           std::uint32_t(p[3]) << 24;
}
inline std::uint32_t LoadU32BE(const unsigned char* p) {
    return std::uint32_t(p[3]) | std::uint32_t(p[2]) << 8 | std::uint32_t(p[1]) << 16 |
           std::uint32_t(p[0]) << 24;
}
inline std::int32_t LoadI32LE(const unsigned char* p) { return std::int32_t(LoadU32LE(p)); }
inline std::int32_t LoadI32BE(const unsigned char* p) { return std::int32_t(LoadU32BE(p)); }
inline std::uint16_t LoadU16LE(const unsigned char* p) {
    return std::uint16_t(std::uint16_t(p[0]) | std::uint16_t(p[1]) << 8);
}
inline std::int16_t LoadI16LE(const unsigned char* p) { return std::int16_t(LoadU16LE(p)); }
inline double LoadF64LE(const unsigned char* p) {
    std::uint64_t bits = std::uint64_t(LoadU32LE(p)) | std::uint64_t(LoadU32LE(p + 4)) << 32;
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}
inline void StoreI32LE(unsigned char* p, std::int32_t v) {
    auto u = std::uint32_t(v);
    p[0] = u & 0xFF;
    p[1] = (u >> 8) & 0xFF;
    p[2] = (u >> 16) & 0xFF;
    p[3] = (u >> 24) & 0xFF;
}
inline void StoreI16LE(unsigned char* p, std::int16_t v) {
    auto u = std::uint16_t(v);
    p[0] = u & 0xFF;
    p[1] = (u >> 8) & 0xFF;
}

}  // namespace rtl
