/*
 * Turns the entries of a shapefile index into runs of records, then walks a run's records through
 * a window on the main file. Plan consumes the index strictly forward: it decodes entries in place
 * in the index window, decides which are read, and skips past those it spent. Seek works on a
 * finished run with the main file's window and decodes the entries again, so they must still be in
 * place then.
 */
#include "shapefile/IndexPlan.h"

#include <algorithm>
#include <limits>

#include "shapefile/ShapeRecords.h"
#include "shapefile/ShapefileLayout.h"
#include "platform/rtl/Exceptions.h"

namespace shp {

TIndexFile OpenIndex(const std::string& name) {
    TIndexFile index;
    if (!rtl::FileExists(name)) return index;
    try {
        auto stream = std::make_unique<TFileStream>(name, TFileMode::OpenRead);
        std::int64_t size = stream->Size();
        if (size < std::int64_t(kFileHeaderSize) ||
            (size - std::int64_t(kFileHeaderSize)) % std::int64_t(kIndexEntrySize) != 0)
            return index;
        if (!ReadFileHeader(*stream).HasFileCode()) return index;
        index.Entries = (size - std::int64_t(kFileHeaderSize)) / std::int64_t(kIndexEntrySize);
        index.Window = std::make_unique<TReadWindow>(*stream, ReadWindowFor(size));
        index.Stream = std::move(stream);
    } catch (const EStreamError&) {
        // Entries may already be set when making the window raises; the fresh value takes that
        // count back.
        index = TIndexFile();
    }
    return index;
}

void TRun::KeepEntries() {
    kept_.assign(entries_, entries_ + count_ * kIndexEntrySize);
    entries_ = kept_.data();
}

void TRun::Clear() {
    Bytes = 0;
    Failure = {};
    entries_ = nullptr;
    read_.clear();
    count_ = 0;
    backToBack_ = false;
}

TIndexPlanner::TIndexPlanner(TIndexFile& index, std::int64_t fileSize, std::int64_t runBytes,
                             std::function<bool()> selected)
    : index_(index), fileSize_(fileSize), runBytes_(runBytes), selected_(std::move(selected)) {}

bool TIndexPlanner::Plan(TRun& run) {
    run.Clear();
    if (failed_ || next_ == index_.Entries) return false;
    TReadWindow& window = *index_.Window;
    const std::size_t n =
        std::size_t(std::min({std::int64_t(kRunRecords), index_.Entries - next_,
                              std::int64_t(window.Capacity() / kIndexEntrySize)}));
    try {
        run.entries_ = window.Need(n * kIndexEntrySize);
    } catch (...) {
        // An index that cannot be read still gives a run, with no records and a failure at 0;
        // returning false would look like the normal end of the plan.
        run.Failure = {std::current_exception(), 0, false};
        failed_ = true;
        return true;
    }
    for (std::size_t k = 0; k < n; ++k) {
        const TRecordHead entry = DecodeHead(run.entries_ + k * kIndexEntrySize);
        // Offsets in the index count 16-bit words: an entry of 50 is byte 100, just past the file
        // header.
        const std::int64_t start = 2 * entry.First;
        bool read = true;
        // The selection moves on by a record at each call, so asking again here would shift the
        // later answers; the range was checked then too.
        if (pending_) {
            pending_ = false;
        } else {
            try {
                read = !selected_ || selected_();
            } catch (...) {
                // The record is counted before its row is compared.
                run.Failure = {std::current_exception(), run.count_, true};
                failed_ = true;
                break;
            }
            read = read && start >= std::int64_t(kFileHeaderSize) &&
                   entry.ContentBytes <= fileSize_ - start - std::int64_t(kRecordHeaderSize);
        }
        if (read) {
            const std::int64_t bytes = std::int64_t(kRecordHeaderSize) + entry.ContentBytes;
            // Bytes is 0 until a record is read, so one larger than the limit is still taken and
            // the plan moves on. With a limit of 1000, records of 600 and 500 bytes go to two
            // runs.
            if (run.Bytes > 0 && run.Bytes + bytes > runBytes_) {
                pending_ = true;  // it comes first in the next run
                break;
            }
            run.Bytes += bytes;
        }
        // Only this call sets backToBack_, so a run without records leaves it false and the
        // division by the count below is not reached with 0.
        run.Append(read, start, entry.ContentBytes);
    }
    // Unread records lie between read ones too, so the whole stretch must be inside the file.
    run.backToBack_ = run.backToBack_ && run.start_ >= std::int64_t(kFileHeaderSize) &&
                      run.content_ <= (fileSize_ - run.start_) / std::int64_t(run.count_) -
                                          std::int64_t(kRecordHeaderSize);
    // The failing entry is spent with its record; the one left pending is not.
    const std::size_t spent = run.count_ + (run.Failure ? 1 : 0);
    window.Skip(std::int64_t(spent * kIndexEntrySize));
    next_ += std::int64_t(spent);
    return run.count_ > 0 || bool(run.Failure);
}

bool TRunReader::Seek(std::size_t i, TPlannedRecord& record) {
    record = run_.Record(i);
    auto end = [](const TPlannedRecord& r) {
        return r.Start + std::int64_t(kRecordHeaderSize) + r.Content;
    };
    // Both bounds start at 0, so the first call opens a piece; so does a record that lies before
    // the current one.
    if (record.Start < pieceFrom_ || end(record) > pieceTo_) {
        // A new piece: this record and those after it that one read of a window takes too.
        pieceFrom_ = record.Start;
        pieceTo_ = end(record);
        const std::int64_t most = std::int64_t(window_.Capacity());
        bool toRunEnd = true;
        for (std::size_t j = i + 1; j < run_.Count(); ++j) {
            if (!run_.Read(j)) continue;
            const TPlannedRecord next = run_.Record(j);
            // A piece ending at byte 10000 can take a record at 18000, 8000 bytes on, but not one
            // at 18200; an overlapping record gives a negative gap.
            if (next.Start < pieceFrom_ || next.Start - pieceTo_ > kRunGap ||
                std::max(end(next), pieceTo_) - pieceFrom_ > most) {
                toRunEnd = false;
                break;
            }
            pieceTo_ = std::max(end(next), pieceTo_);
        }
        window_.MoveTo(pieceFrom_);
        window_.LimitReadsTo(readOn_ && toRunEnd ? std::numeric_limits<std::int64_t>::max()
                                                 : pieceTo_);
    }
    window_.MoveTo(record.Start);
    const unsigned char* header = window_.Peek(kRecordHeaderSize);
    if (!header || DecodeHead(header).ContentBytes != record.Content) return false;
    window_.Skip(kRecordHeaderSize);
    return true;
}

}  // namespace shp
