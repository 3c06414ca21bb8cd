#include "platform/rtl/ReadWindow.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/rtl/Exceptions.h"

namespace {

// Bytes sit in the window at the same offset modulo a page as in the file, so the system's copy
// from its page cache has source and destination equally aligned: where the destination lies a
// few bytes above the source modulo a page, the processor's fast string copy takes its slow
// path, and reading runs four to seven times slower.
constexpr std::size_t kAlignment = 4096;

std::size_t AlignedIndex(std::int64_t filePosition) {
    return std::size_t(std::uint64_t(filePosition) % kAlignment);
}

}  // namespace

TReadWindow::TReadWindow(const TFileStream& stream, std::size_t capacity)
    : stream_(stream),
      capacity_(capacity),
      storage_(new unsigned char[capacity + 2 * kAlignment]),
      streamPosition_(stream.Position()) {
    // The window's index 0 on a page boundary, so that window index and file offset agree
    // modulo a page.
    const auto address = reinterpret_cast<std::uintptr_t>(storage_.get());
    buffer_ = storage_.get() + (kAlignment - address % kAlignment) % kAlignment;
    valid_ = begin_ = end_ = AlignedIndex(streamPosition_);
}

const unsigned char* TReadWindow::Fill(std::size_t count) {
    if (count > capacity_)
        throw EReadError("Stream read error: \"" + stream_.FileName() + "\" at offset " +
                         std::to_string(Position()) + ": " + std::to_string(count) +
                         " bytes wanted at once, the window holds " + std::to_string(capacity_));
    const std::size_t kept = end_ - begin_;
    const std::size_t start = AlignedIndex(streamPosition_ - std::int64_t(kept));
    std::memmove(buffer_ + start, buffer_ + begin_, kept);
    valid_ = begin_ = start;
    end_ = start + kept;
    // The whole rest of the window in one read, or what the limit leaves of it.
    while (end_ - begin_ < count) {
        const std::size_t room = capacity_ + kAlignment - end_;
        const std::size_t missing = count - (end_ - begin_);
        const std::int64_t allowed = readLimit_ - streamPosition_;
        const std::size_t want =
            allowed >= std::int64_t(room)
                ? room
                : std::max(missing, std::size_t(std::max<std::int64_t>(allowed, 0)));
        std::size_t got = stream_.ReadAt(streamPosition_, buffer_ + end_, want);
        if (got == 0) return nullptr;
        end_ += got;
        streamPosition_ += std::int64_t(got);
    }
    return buffer_ + begin_;
}

void TReadWindow::MoveTo(std::int64_t position) {
    const std::int64_t windowStart = streamPosition_ - std::int64_t(end_);
    if (position >= windowStart + std::int64_t(valid_) && position <= streamPosition_) {
        begin_ = std::size_t(position - windowStart);
        return;
    }
    // A position past the end reads nothing.
    if (position < 0) throw EStreamError("Invalid stream position");
    streamPosition_ = position;
    valid_ = begin_ = end_ = AlignedIndex(streamPosition_);
}

const unsigned char* TReadWindow::PeekAt(std::int64_t position, std::size_t count,
                                         unsigned char* spare) const {
    const std::int64_t windowStart = streamPosition_ - std::int64_t(end_);
    if (position >= windowStart + std::int64_t(valid_) &&
        position <= streamPosition_ - std::int64_t(count))
        return buffer_ + (position - windowStart);
    if (position < 0) return nullptr;
    return stream_.ReadAt(position, spare, count) == count ? spare : nullptr;
}

void TReadWindow::FailShort(std::size_t count) const {
    // A failed Peek leaves in the window every byte that the file still held.
    throw EReadError(rtl::ReadErrorText(stream_.FileName(), Position(), count, end_ - begin_));
}
