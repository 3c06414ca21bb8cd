#pragma once
// A cursor that decodes fields one after another from bytes in memory, each in the byte order
// its name says. Every read first checks what is left. A read that does not fit reads nothing,
// gives 0 and leaves the cursor failed; every read after it does the same, so a run of reads
// is checked once, at its end (Ok()), and the cursor stays where the first failure was.
#include <cstddef>
#include <cstdint>

#include "platform/rtl/ByteReader.h"

namespace rtl {

class TByteCursor {
public:
    TByteCursor(const unsigned char* data, std::size_t size) : data_(data), size_(size) {}

    std::uint32_t U32LE() { return Fits(4) ? LoadU32LE(Take(4)) : 0; }
    std::uint32_t U32BE() { return Fits(4) ? LoadU32BE(Take(4)) : 0; }
    std::int32_t I32LE() { return std::int32_t(U32LE()); }
    std::int32_t I32BE() { return std::int32_t(U32BE()); }
    double F64LE() { return Fits(8) ? LoadF64LE(Take(8)) : 0.0; }
    // `count` fields at once, after one check of what is left: all of them, or none (`out` is
    // left as it was).
    void I32LE(std::int32_t* out, std::size_t count) {
        if (!Fits(count <= SIZE_MAX / 4 ? count * 4 : SIZE_MAX)) return;
        const unsigned char* end = data_ + offset_ + count * 4;
        for (const unsigned char* at = Take(count * 4); at != end; at += 4) *out++ = LoadI32LE(at);
    }

    // Moves past `count` bytes, which must be there like those of a read.
    void Skip(std::size_t count) {
        if (Fits(count)) offset_ += count;
    }
    // Goes on from `offset` bytes after the start; a place beyond the end fails like a read.
    void Seek(std::size_t offset) {
        if (!failed_ && offset > size_)
            failed_ = true;
        else if (!failed_)
            offset_ = offset;
    }

    // Where the next read starts and what is left for it; while !Ok(), where the first read
    // that did not fit was and what was left for that one.
    std::size_t Offset() const { return offset_; }
    std::size_t Left() const { return size_ - offset_; }
    bool Ok() const { return !failed_; }

private:
    bool Fits(std::size_t count) {
        if (!failed_ && count <= size_ - offset_) return true;
        failed_ = true;
        return false;
    }
    const unsigned char* Take(std::size_t count) {
        const unsigned char* at = data_ + offset_;
        offset_ += count;
        return at;
    }

    const unsigned char* data_;
    std::size_t size_;
    std::size_t offset_ = 0;  // stays where the first failed read was
    bool failed_ = false;
};

}  // namespace rtl
