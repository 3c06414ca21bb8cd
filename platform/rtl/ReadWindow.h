#pragma once
// A window onto a file for reading it record by record in large blocks: a record's bytes are
// decoded straight from the window, so a record costs neither a system call nor a copy, and
// the memory used is the window's, whatever the file's size. It reads at offsets of its own,
// never through the stream's position, so several windows may read one stream, from several
// threads too.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/rtl/FileStream.h"

class TReadWindow {
public:
    static constexpr std::size_t kDefaultCapacity = std::size_t(1) << 20;

    // Reads from the stream's current position on.
    explicit TReadWindow(const TFileStream& stream, std::size_t capacity = kDefaultCapacity);
    TReadWindow(const TReadWindow&) = delete;
    TReadWindow& operator=(const TReadWindow&) = delete;

    // The next `count` bytes (at most Capacity()) without moving past them, or nullptr when
    // the file ends before all of them.
    const unsigned char* Peek(std::size_t count) {
        if (end_ - begin_ >= count) return buffer_ + begin_;
        return Fill(count);
    }
    // Like Peek, but a file that ends before all of them raises EReadError naming the file,
    // the offset, the bytes wanted and those the file still held.
    const unsigned char* Need(std::size_t count) {
        if (const unsigned char* bytes = Peek(count)) return bytes;
        FailShort(count);
    }
    // Moves past `count` bytes; past the end of the file is allowed, the next Peek then fails.
    void Skip(std::int64_t count) {
        if (count >= 0 && std::uint64_t(count) <= end_ - begin_)
            begin_ += std::size_t(count);
        else
            MoveTo(Position() + count);
    }
    // The file position of the next byte to be read.
    std::int64_t Position() const { return streamPosition_ - std::int64_t(end_ - begin_); }
    // Reads on from `position`; a position still inside the window costs nothing.
    void MoveTo(std::int64_t position);
    // The `count` bytes at `position` without moving the window: from the window where it
    // holds them, else read into `spare` (room for `count`) on their own, so a look far ahead
    // costs one small read and the bytes the window holds stay where they are. nullptr when the
    // file ends before all of them.
    const unsigned char* PeekAt(std::int64_t position, std::size_t count,
                                unsigned char* spare) const;
    std::size_t Capacity() const { return capacity_; }
    // Reads of the window stop at `end` of the file, unless a Peek wants more: for reading the
    // records in one part of a file without the bytes behind them. Reads run on to the end of
    // the file again when the limit is past it.
    void LimitReadsTo(std::int64_t end) { readLimit_ = end; }

private:
    const unsigned char* Fill(std::size_t count);
    [[noreturn]] void FailShort(std::size_t count) const;

    const TFileStream& stream_;
    std::size_t capacity_;
    std::unique_ptr<unsigned char[]> storage_;
    unsigned char* buffer_;  // inside storage_, on a page boundary
    // buffer_[valid_, end_) holds file bytes, of which buffer_[begin_, end_) are still unread.
    std::size_t valid_ = 0, begin_ = 0, end_ = 0;
    std::int64_t streamPosition_;  // the file position of buffer_[end_]
    std::int64_t readLimit_ = INT64_MAX;
};
