// The record import: every record of the main file, in file order or in the order of its
// index, becomes host calls; shape n is compared with row n of the table, counted over every
// row of the file, deleted or not.
//
// Reading is bounded by each record's Content Length, so one odd record (a null shape, a
// record of another type, counts that do not fit) costs that record only and the next record
// is still found where its predecessor ends.
#include <algorithm>
#include <cstddef>
#include <cmath>
#include <cstdint>
#include <exception>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

#include "arcview/Arcview.h"
#include "arcview/ColumnSelection.h"
#include "arcview/CompanionTable.h"
#include "arcview/Narrowing.h"
#include "arcview/ShapefileLayout.h"
#include "arcview/Unexpected.h"
#include "dbf/DBF.h"
#include "platform/rtl/ByteCursor.h"
#include "platform/rtl/ByteReader.h"
#include "platform/rtl/FileStream.h"
#include "platform/rtl/ReadWindow.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/Edit.h"

#if defined(__SANITIZE_ADDRESS__)
#define ORV_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ORV_ASAN 1
#endif
#endif
#if defined(ORV_ASAN)
#include <sanitizer/asan_interface.h>
#define ORV_POISON(address, size) ASAN_POISON_MEMORY_REGION(address, size)
#define ORV_UNPOISON(address, size) ASAN_UNPOISON_MEMORY_REGION(address, size)
#else
#define ORV_POISON(address, size) ((void)(address), (void)(size))
#define ORV_UNPOISON(address, size) ((void)(address), (void)(size))
#endif

namespace {

using namespace shp;

constexpr std::size_t kRecordHeaderSize = 8;
constexpr std::size_t kIndexEntrySize = 8;

constexpr std::size_t kPointContentSize = 20;  // own type, X, Y
constexpr std::size_t kPartsHeadSize = 44;     // own type, box, NumParts, NumPoints
constexpr std::size_t kNumPartsOffset = 36;    // NumPoints follows

// Rounds to the nearest float32; false when that is not a finite value. Values within half a
// unit above the largest float still round to it.
constexpr double kFloatLimit = double(std::numeric_limits<float>::max()) + 0x1p103;
bool Narrow(double value, float& result) {
    if (!(std::fabs(value) < kFloatLimit)) return false;
    result = static_cast<float>(value);
    return true;
}

// Disables what could start a second import or change this one's inputs, and puts every
// control's state back however the import ends. The terrain list stays live: a change applies
// from the next time the import lets the dialog breathe (TProgress).
class TImportLock {
public:
    explicit TImportLock(TFArcview& form)
        : saved_{{form.ImportButton, false},
                 {form.SHPFileButton, false},
                 {form.SelectColCombo, false},
                 {form.SelectValueCombo, false}} {
        for (auto& [control, enabled] : saved_) {
            enabled = control->Enabled();
            control->SetEnabled(false);
        }
    }
    ~TImportLock() {
        for (auto& [control, enabled] : saved_) control->SetEnabled(enabled);
    }
    TImportLock(const TImportLock&) = delete;
    TImportLock& operator=(const TImportLock&) = delete;

private:
    std::pair<TControl*, bool> saved_[4];
};

// A window no larger than the file it reads: a small file costs no large buffer.
std::size_t WindowFor(std::int64_t fileSize) {
    return std::size_t(
        std::clamp<std::int64_t>(fileSize, 4096, std::int64_t(TReadWindow::kDefaultCapacity)));
}

// The open main file, its records read through a window of large blocks.
struct TMainFile {
    TFileStream stream;
    std::int64_t size;
    std::optional<TFileHeader> header;  // empty when the file is no shapefile
    TReadWindow window;                 // from the first record on

    explicit TMainFile(const std::string& name)
        : stream(name, TFileMode::OpenRead),
          size(stream.Size()),
          header(ReadMainFileHeader(stream)),
          window(stream, WindowFor(size)) {}
};

// The .shx: entry i gives where record i lies and its content length.
struct TIndexFile {
    std::unique_ptr<TFileStream> stream;
    std::unique_ptr<TReadWindow> window;
    std::int64_t entries = 0;
};

// The index serves when it says it is one and holds whole entries; otherwise the main file is
// read front to back.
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
        index.entries = (size - std::int64_t(kFileHeaderSize)) / std::int64_t(kIndexEntrySize);
        index.window = std::make_unique<TReadWindow>(*stream, WindowFor(size));
        index.stream = std::move(stream);
    } catch (const EStreamError&) {
        index = TIndexFile();
    }
    return index;
}

// The count that the dialog shows, and the only place where the import lets the dialog
// breathe. Under Wine a SetWindowText alone costs a round trip to the server, so the count is
// shown, and pending messages are processed, for the first record and then only when
// kRefreshInterval has passed. What the controls say is read at the same moments: the terrain
// list is the one control a person can change during the import, and only while messages are
// processed.
//
// Even the clock costs more than a small record, so it is read every `stride_` records: the
// stride doubles while readings find the clock hardly moved (a run of small records) and
// halves when it has moved far (large ones), which keeps the readings rare and the count on
// time.
class TProgress {
public:
    static constexpr std::uint64_t kRefreshInterval = 30;  // milliseconds

    explicit TProgress(TFArcview& form) : form_(form) {}

    // Counts the next record; shows it when it is due.
    void BeginRecord() {
        ++count_;
        if (--untilReading_ > 0) return;
        const std::uint64_t now = Application().TickCount();
        const std::uint64_t sinceReading = now - lastReading_;
        lastReading_ = now;
        if (sinceReading < kRefreshInterval / 8)
            stride_ = std::min(2 * stride_, kMaxStride);
        else if (sinceReading >= kRefreshInterval / 2)
            stride_ = std::max<long long>(1, stride_ / 2);
        untilReading_ = stride_;
        if (count_ == 1 || now - lastRefresh_ >= kRefreshInterval) Refresh();
    }
    // Shows the current record's number, whatever was shown last.
    void ShowCount() {
        if (shown_ != count_) form_.ImportCountEdit->SetText(std::to_string(count_));
        shown_ = count_;
    }
    int LayerIndex() const { return layerIndex_; }

private:
    static constexpr long long kMaxStride = 1024;

    void Refresh() {
        ShowCount();
        Application().ProcessMessages();
        layerIndex_ = form_.TerrainCombo->ItemIndex();
        lastRefresh_ = lastReading_ = Application().TickCount();
    }

    TFArcview& form_;
    long long count_ = 0, shown_ = 0;
    long long stride_ = 1, untilReading_ = 1;
    std::uint64_t lastRefresh_ = 0, lastReading_ = 0;
    int layerIndex_ = -1;
};

// A record's header or an index entry: two big-endian words, the second the length of the
// record's content in 16-bit words. Both are unsigned here: a negative length is as far beyond
// the file as a huge one.
struct TRecordHead {
    std::int64_t first;  // the record number, or in an entry the record's offset in words
    std::int64_t contentBytes;
};
inline TRecordHead DecodeHead(const unsigned char* bytes) {
    rtl::TByteCursor cursor(bytes, kRecordHeaderSize);
    const std::int64_t first = cursor.U32BE();
    return {first, 2 * std::int64_t(cursor.U32BE())};
}

// The one vertex buffer of an import: every part is decoded into it, so it grows to the
// largest part and is released when the import ends, however it ends. A part's vertices are
// valid while its host call lasts; the room behind them is poisoned in sanitized builds, so a
// write beyond the part is found as if the buffer had the part's size.
class TPartBuffer {
public:
    TPartBuffer() = default;
    ~TPartBuffer() { Unpoison(capacity_); }
    TPartBuffer(const TPartBuffer&) = delete;
    TPartBuffer& operator=(const TPartBuffer&) = delete;

    // Room for `count` vertices, or nullptr when no buffer that large can be had.
    TVertex2* Reserve(std::size_t count) {
        if (count > capacity_) {
            Unpoison(capacity_);
            // Doubling keeps a file of slowly growing parts from reallocating at every part.
            const std::size_t grown = std::max(count, std::min(2 * capacity_, kMaxDoubling));
            if (!Grow(grown) && !Grow(count)) {
                Poison(0);
                return nullptr;
            }
        }
        Poison(count);
        return storage_.get();
    }

private:
    static constexpr std::size_t kMaxDoubling = std::size_t(1) << 20;  // vertices

    bool Grow(std::size_t count) {
        storage_.reset();
        capacity_ = 0;
        try {
            storage_.reset(new TVertex2[count]);
        } catch (const std::bad_alloc&) {
            return false;
        }
        capacity_ = count;
        return true;
    }
    // Everything from `count` on is out of bounds; Unpoison gives the first `count` back.
    void Poison(std::size_t count) {
        Unpoison(count);
        ORV_POISON(storage_.get() + count, (capacity_ - count) * sizeof(TVertex2));
    }
    void Unpoison(std::size_t count) { ORV_UNPOISON(storage_.get(), count * sizeof(TVertex2)); }

    std::unique_ptr<TVertex2[]> storage_;
    std::size_t capacity_ = 0;
};

// What the transfer routines need while one record is read.
struct TTransfer {
    TProgress& progress;
    TReadWindow& window;
    std::int32_t fileShapeType;
    TPartBuffer& parts;
};

void TransferPoint(TTransfer& t, std::int64_t content, bool selected) {
    if (content < std::int64_t(kPointContentSize) || !selected) return;
    const unsigned char* bytes = t.window.Peek(kPointContentSize);
    if (!bytes) return;
    rtl::TByteCursor point(bytes, kPointContentSize);
    if (point.I32LE() != kPointShape) return;

    const TLayerInfo& layer = LayerInfo();
    float x, y, p1, p2;
    // A point that the host cannot hold as float32 is left out, not moved.
    if (!Narrow(point.F64LE(), x) || !Narrow(point.F64LE(), y) ||
        !Narrow(LoadParam(layer.PointParam1Bytes), p1) ||
        !Narrow(LoadParam(layer.PointParam2Bytes), p2))
        return;
    TPointRecord& record = PointRecord();
    record.LayerIndex = t.progress.LayerIndex();
    record.X = x;
    record.Y = y;
    record.Param1 = p1;
    record.Param2 = p2;
    try {
        HostAddPoint();
    } catch (const std::exception&) {
        // The host refused this point; the import goes on with the next.
    }
}

// Decodes `count` points from the window into `vertices`, in spans that the window holds.
void ReadPoints(TReadWindow& window, std::int64_t count, TVertex2* vertices) {
    const std::int64_t span = std::int64_t(window.Capacity() / kPointSize);
    while (count > 0) {
        const std::size_t n = std::size_t(std::min(count, span));
        const unsigned char* points = window.Need(n * kPointSize);
        NarrowPoints(points, vertices, n);
        vertices += n;
        window.Skip(std::int64_t(n * kPointSize));
        count -= std::int64_t(n);
    }
}

// The record's part starts, decoded from the window.
std::vector<std::int32_t> ReadPartStarts(TReadWindow& window, std::int64_t numParts) {
    std::vector<std::int32_t> starts(static_cast<std::size_t>(numParts));
    const std::size_t span = window.Capacity() / sizeof(std::int32_t);
    for (std::size_t done = 0; done < starts.size();) {
        const std::size_t n = std::min(span, starts.size() - done);
        const std::size_t size = n * sizeof(std::int32_t);
        rtl::TByteCursor(window.Need(size), size).I32LE(starts.data() + done, n);
        window.Skip(std::int64_t(n * sizeof(std::int32_t)));
        done += n;
    }
    return starts;
}

// Polylines and polygons: one host call per part. A part's points are read into the import's
// part buffer, and the part is handed over before anything of the next part is read. A record
// that is not selected sends nothing, so its points are not even decoded.
template <class Record>
void TransferParts(TTransfer& t, std::int64_t content, bool selected, Record& record,
                   void (*handOver)()) {
    if (content < std::int64_t(kPartsHeadSize) || !selected) return;
    const unsigned char* bytes = t.window.Peek(kPartsHeadSize);
    if (!bytes) return;
    rtl::TByteCursor head(bytes, kPartsHeadSize);
    if (head.I32LE() != t.fileShapeType) return;
    head.Seek(kNumPartsOffset);  // past the box
    const std::int64_t numParts = head.I32LE();
    const std::int64_t numPoints = head.I32LE();
    // Counts whose layout does not fit the record make it malformed: nothing of it is sent.
    if (numParts < 0 || numPoints < 0 ||
        std::int64_t(kPartsHeadSize) + 4 * numParts + std::int64_t(kPointSize) * numPoints >
            content)
        return;
    t.window.Skip(kPartsHeadSize);
    const std::vector<std::int32_t> starts = ReadPartStarts(t.window, numParts);

    // A start counts only above the previous counted one and below NumPoints, so parts are
    // never empty and never reach past the record's points.
    std::size_t p = 0;
    auto nextStart = [&](std::int64_t after) -> std::int64_t {
        for (; p < starts.size(); ++p)
            if (starts[p] > after && starts[p] < numPoints) return starts[p++];
        return numPoints;
    };
    std::int64_t begin = nextStart(-1);
    t.window.Skip(begin * std::int64_t(kPointSize));  // points before the first part belong to none
    while (begin < numPoints) {
        std::int64_t end = nextStart(begin);
        std::int64_t count = end - begin;
        // Without room, this part's points are passed over; the next part may still fit.
        if (TVertex2* vertices = t.parts.Reserve(std::size_t(count))) {
            record.LayerIndex = t.progress.LayerIndex();
            record.VertexCount = std::int32_t(count);
            record.Vertices = vertices;
            ReadPoints(t.window, count, vertices);
            try {
                handOver();
            } catch (const std::exception&) {
                // The host refused this part; the next one is still offered.
            }
            record.Vertices = nullptr;  // the host keeps no address, and neither do we
        } else {
            t.window.Skip(count * std::int64_t(kPointSize));
        }
        begin = end;
    }
}

void TransferLine(TTransfer& t, std::int64_t content, bool selected) {
    TransferParts(t, content, selected, LineRecord(), &HostAddLine);
}

void TransferPolygon(TTransfer& t, std::int64_t content, bool selected) {
    TransferParts(t, content, selected, PolygonRecord(), &HostAddPolygon);
}

// One record's content, read by the layout of the file's shape type.
void TransferRecord(TTransfer& t, std::int64_t content, bool selected) {
    switch (t.fileShapeType) {
    case kPointShape: TransferPoint(t, content, selected); break;
    case kPolyLineShape: TransferLine(t, content, selected); break;
    case kPolygonShape: TransferPolygon(t, content, selected); break;
    default: break;  // a type the import does not know sends nothing
    }
}

// The records of an index, planned in runs of the main file: a run holds the records near
// enough to each other to be read with one read of at most a window. A record that is not
// selected, or whose entry points outside the main file, is counted but not read; where the
// records passed over between two read ones fill more than kRunGap bytes, the run ends before
// them, so their bytes are never read. A failure of the selection (or of the index) is kept
// for the record where it happened, so what came before is still handed over first.
struct TPlannedRecord {
    std::int64_t Start = 0;    // of the record's header
    std::int64_t Content = 0;  // the entry's content length
    bool Read = false;
};

struct TRun {
    std::int64_t From = 0, To = 0;  // the bytes of the main file that hold the read records
    std::vector<TPlannedRecord> Records;
    std::exception_ptr Failure;   // raised after the records, at the next one
    bool FailureCounted = false;  // whether that record was counted before it failed
};

class TIndexPlanner {
public:
    // Below this many bytes between two records, reading on costs less than a read of its own.
    static constexpr std::int64_t kRunGap = 8 * 1024;
    static constexpr std::size_t kRunRecords = 16 * 1024;

    TIndexPlanner(TIndexFile& index, std::int64_t fileSize, std::int64_t runBytes,
                  const std::function<bool()>& selected)
        : index_(index), fileSize_(fileSize), runBytes_(runBytes), selected_(selected) {}

    // The next run; false when the index has no entries left.
    bool Plan(TRun& run) {
        run.From = run.To = 0;
        run.Records.clear();
        run.Failure = nullptr;
        if (failed_) return false;
        while (run.Records.size() < kRunRecords) {
            if (!pending_) {
                if (next_ == index_.entries) break;
                try {
                    pending_ = PlanNext(run);
                } catch (...) {
                    run.Failure = std::current_exception();
                    failed_ = true;
                    return true;
                }
            }
            const TPlannedRecord& record = *pending_;
            if (record.Read) {
                const std::int64_t end =
                    record.Start + std::int64_t(kRecordHeaderSize) + record.Content;
                if (run.To > run.From) {
                    const bool near = record.Start >= run.From &&
                                      record.Start - run.To <= kRunGap &&
                                      std::max(end, run.To) - run.From <= runBytes_;
                    if (!near) break;  // it comes first in the next run
                    run.To = std::max(run.To, end);
                } else {
                    run.From = record.Start;
                    run.To = end;
                }
            }
            run.Records.push_back(record);
            pending_.reset();
        }
        return !run.Records.empty();
    }

private:
    TPlannedRecord PlanNext(TRun& run) {
        run.FailureCounted = false;
        const TRecordHead entry = DecodeHead(index_.window->Need(kIndexEntrySize));
        index_.window->Skip(kIndexEntrySize);
        ++next_;
        TPlannedRecord record;
        record.Start = 2 * entry.first;
        record.Content = entry.contentBytes;
        run.FailureCounted = true;  // the record is counted before its row is compared
        record.Read = selected_() && record.Start >= std::int64_t(kFileHeaderSize) &&
                      record.Content <= fileSize_ - record.Start - std::int64_t(kRecordHeaderSize);
        return record;
    }

    TIndexFile& index_;
    std::int64_t fileSize_, runBytes_;
    const std::function<bool()>& selected_;
    std::int64_t next_ = 0;
    std::optional<TPlannedRecord> pending_;
    bool failed_ = false;
};

void RunImport(TFArcview& form, const std::string& basePath, TProgress& progress) {
    TImportLock lock(form);
    TBusyCursor busy;

    TMainFile file(CompanionFile(basePath, "SHP"));
    if (!file.header) return;
    TPartBuffer parts;
    TTransfer transfer{progress, file.window, file.header->ShapeType, parts};
    TIndexFile index = OpenIndex(CompanionFile(basePath, "SHX"));

    // The n-th shape belongs to the n-th row of the file, deleted or not.
    const std::unique_ptr<TDBF> table =
        OpenCompanionTable(CompanionFile(basePath, "DBF"), TTableRows::All);
    if (!table) return;

    // The column and the value cannot change during the import: their lists are disabled.
    std::optional<TColumnSelection> selection;
    if (form.SelectColCombo->ItemIndex() != 0)
        selection.emplace(*table, form.SelectColCombo->Text(), form.SelectValueCombo->Text());
    const std::function<bool()> selected = [&] { return !selection || selection->Next(); };

    try {
        if (index.stream) {
            TIndexPlanner planner(index, file.size, std::int64_t(file.window.Capacity()), selected);
            TRun run;
            while (planner.Plan(run)) {
                file.window.MoveTo(run.From);
                file.window.LimitReadsTo(run.To);
                for (const TPlannedRecord& record : run.Records) {
                    progress.BeginRecord();
                    if (!record.Read) continue;
                    // A record whose header contradicts its entry sends nothing; the next
                    // entry is still read.
                    file.window.MoveTo(record.Start);
                    const unsigned char* recordHeader = file.window.Peek(kRecordHeaderSize);
                    if (recordHeader && DecodeHead(recordHeader).contentBytes == record.Content) {
                        file.window.Skip(kRecordHeaderSize);
                        TransferRecord(transfer, record.Content, true);
                    }
                }
                if (run.Failure) {
                    if (run.FailureCounted) progress.BeginRecord();
                    std::rethrow_exception(run.Failure);
                }
            }
        } else {
            std::int64_t position = kFileHeaderSize;
            while (const unsigned char* recordHeader = file.window.Peek(kRecordHeaderSize)) {
                const std::int64_t content = DecodeHead(recordHeader).contentBytes;
                position += kRecordHeaderSize;
                file.window.Skip(kRecordHeaderSize);
                progress.BeginRecord();
                const bool chosen = selected();
                // A record cut short by the end of the file sends nothing and ends the import.
                if (content > file.size - position) break;
                TransferRecord(transfer, content, chosen);
                position += content;
                file.window.MoveTo(position);
            }
        }
    } catch (...) {
        // The person sees the number of the record that failed before its message.
        progress.ShowCount();
        throw;
    }
    // The last number shown is the records walked, whatever the refresh interval left out.
    progress.ShowCount();
    form.ImportCountEdit->SetText("Completed");
}

}  // namespace

void TFArcview::ImportSHP(const std::string& basePath) {
    // The count keeps the value it last showed.
    RunAsserting("ImportSHP", kImportLine, [&] {
        TProgress progress(*this);
        RunImport(*this, basePath, progress);
    });
}
