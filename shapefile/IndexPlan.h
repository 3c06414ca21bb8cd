#pragma once
// The records of a main file through its index, the .shx: entry i gives where record i lies
// and its content length. The entries are planned in runs of records to be handed over
// together, and a run's records are read in pieces: a piece is a record with the records after
// it that lie near enough to be read with one read of at most a window. A record that is not
// selected, or whose entry points outside the main file, is counted but not read; where the
// records passed over between two read ones fill more than kRunGap bytes, a piece ends before
// them, so their bytes are never read: a selection of a few large records reads only those.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "shapefile/RunFailure.h"
#include "shapefile/ShapeRecords.h"
#include "platform/rtl/FileStream.h"
#include "platform/rtl/ReadWindow.h"

namespace shp {

struct TIndexFile {
    std::unique_ptr<TFileStream> Stream;
    std::unique_ptr<TReadWindow> Window;
    std::int64_t Entries = 0;
};

// The index serves when it says it is one and holds whole entries; otherwise (no stream) the
// main file is read front to back.
TIndexFile OpenIndex(const std::string& name);

struct TPlannedRecord {
    std::int64_t Start = 0;    // of the record's header
    std::int64_t Content = 0;  // the entry's content length
};

// Below this many bytes between two records, reading on costs less than a read of its own.
constexpr std::int64_t kRunGap = 8 * 1024;

// The records of one run: their index entries as the file holds them, and for each a bit that
// tells whether it is read (selected, and inside the main file).
class TRun {
public:
    std::int64_t Bytes = 0;  // of the records read, headers included
    // What went wrong after the records: the selection or the index failed at the next
    // record, at Count().
    TRunFailure Failure;

    std::size_t Count() const { return count_; }
    bool Read(std::size_t i) const { return read_[i / 64] >> (i % 64) & 1; }
    TPlannedRecord Record(std::size_t i) const {
        const TRecordHead entry = DecodeHead(entries_ + i * kIndexEntrySize);
        return {2 * entry.First, entry.ContentBytes};
    }
    // Whether the entries prove that the run's records lie back to back inside the main file,
    // each with the content length Content(), the first at Record(0).Start.
    bool BackToBack() const { return backToBack_; }
    std::int64_t Content() const { return content_; }
    // The entries stay where the planner found them, in the index's window, until it plans
    // the next run; a run that is kept longer holds a copy of its own.
    void KeepEntries();

private:
    friend class TIndexPlanner;
    void Clear();
    void Append(bool read, std::int64_t start, std::int64_t content) {
        if (count_ == 0) {
            backToBack_ = true;
            start_ = start;
            content_ = content;
            unread_ = 0;
        }
        const std::int64_t stride = std::int64_t(kRecordHeaderSize) + content_;
        unread_ = read ? 0 : unread_ + 1;
        // Read straight on, a long stretch of records passed over would be read for nothing.
        if (content != content_ || start != start_ + std::int64_t(count_) * stride ||
            unread_ * stride > kRunGap)
            backToBack_ = false;
        if (count_ % 64 == 0) read_.push_back(0);
        read_.back() |= std::uint64_t(read) << (count_ % 64);
        ++count_;
    }

    const unsigned char* entries_ = nullptr;
    std::vector<unsigned char> kept_;
    std::vector<std::uint64_t> read_;
    std::size_t count_ = 0;
    bool backToBack_ = false;
    std::int64_t start_ = 0, content_ = 0;  // of the first record, while backToBack_ holds
    std::int64_t unread_ = 0;               // the records passed over since the last one read
};

// Moves a window from one read record of a run to the next, piece by piece. A reader that
// reads on (the importing thread, which reads the runs one after another) lets a piece that
// ends with the run's last entry fill the whole window: where the next run's records follow
// straight on, as in a file read in its own order, they are read with it, in reads of a window
// rather than of a run.
class TRunReader {
public:
    TRunReader(const TRun& run, TReadWindow& window, bool readOn = false)
        : run_(run), window_(window), readOn_(readOn) {}
    // Record i, which must be one that is read, with the window at its content; false when
    // its header contradicts its entry, which sends nothing.
    bool Seek(std::size_t i, TPlannedRecord& record);

private:
    const TRun& run_;
    TReadWindow& window_;
    const bool readOn_;
    std::int64_t pieceFrom_ = 0, pieceTo_ = 0;
};

class TIndexPlanner {
public:
    static constexpr std::size_t kRunRecords = 2048;

    // selected() tells for each record in turn whether it is selected, and may raise; without
    // it every record is.
    TIndexPlanner(TIndexFile& index, std::int64_t fileSize, std::int64_t runBytes,
                  std::function<bool()> selected);

    // The next run: of at most runBytes to read unless one record is larger, of at most
    // kRunRecords, and of entries that the index's window holds at once; false when the index
    // has no entries left. A failure is kept in the run that ends with it, the last one.
    bool Plan(TRun& run);

private:
    TIndexFile& index_;
    std::int64_t fileSize_, runBytes_;
    std::function<bool()> selected_;
    std::int64_t next_ = 0;
    // The first entry not yet in a run was compared with its row already: it is read.
    bool pending_ = false;
    bool failed_ = false;
};

}  // namespace shp
