// The record import: every record of the main file, in file order or in the order of its
// index, becomes host calls; shape n is compared with row n of the table, counted over every
// row of the file, deleted or not.
//
// Reading is bounded by each record's Content Length, so one odd record (a null shape, a
// record of another type, counts that do not fit) costs that record only and the next record
// is still found where its predecessor ends. Without an index, a Content Length that lies
// costs no more: where it leads to no record head, the next record is looked for
// (FrontToBack.h).
//
// Each way through the records is a record source feeding the one hand-over (THostSink); what a
// record becomes is up to the file's kind of shape (ShapeKinds.h), and a run of the index is
// read by the same routine here and on the workers (RunReading.h).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

#include "arcview/Arcview.h"
#include "arcview/ColumnSelection.h"
#include "arcview/CompanionTable.h"
#include "shapefile/FrontToBack.h"
#include "arcview/MainFileHeader.h"
#include "shapefile/ImportWorkers.h"
#include "shapefile/IndexPlan.h"
#include "shapefile/RunReading.h"
#include "shapefile/ShapeKinds.h"
#include "shapefile/ShapeRecords.h"
#include "shapefile/ShapefileLayout.h"
#include "arcview/Unexpected.h"
#include "dbf/DBF.h"
#include "platform/rtl/FileStream.h"
#include "platform/rtl/Poisoning.h"
#include "platform/rtl/ReadWindow.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/Edit.h"

namespace {

using namespace shp;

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

// The open main file, its records read through a window of large blocks.
struct TMainFile {
    TFileStream Stream;
    std::int64_t Size;
    std::optional<TFileHeader> Header;  // empty when the file is no shapefile
    TReadWindow Window;                 // from the first record on

    explicit TMainFile(const std::string& name)
        : Stream(name, TFileMode::OpenRead),
          Size(Stream.Size()),
          Header(ReadMainFileHeader(Stream)),
          Window(Stream, ReadWindowFor(Size)) {}
};

// The count that the dialog shows, and the only place where the import lets the dialog
// breathe. Under Wine a SetWindowText alone costs a round trip to the server, and the repaint
// it causes several more and the X server's, so the count is shown, and pending messages are
// processed, for the first record and then only when kRefreshInterval has passed. What the
// controls say is read at the same moments: the terrain list is the one control a person can
// change during the import, and only while messages are processed.
//
// A refresh that finds the count shown less than kShowInterval ago leaves it as it is: a count
// that changes more often than that is a blur of its last digits to whoever reads it, while
// the messages of a refresh with nothing new to paint cost one look at an empty queue. The
// dialog answers a person as promptly as before; only the digits change less often.
//
// Even the clock costs more than a small record, so it is read every `stride_` records: the
// stride doubles while readings find the clock hardly moved (a run of small records) and
// halves when it has moved far (large ones), which keeps the readings rare and the count on
// time.
class TProgress {
public:
    static constexpr std::uint64_t kRefreshInterval = 30;  // milliseconds
    static constexpr std::uint64_t kShowInterval = 100;    // milliseconds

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
        if (count_ == 1 || now - lastRefresh_ >= kRefreshInterval) Refresh(now);
    }
    // Between records, where the import passes many bytes that hold none (the search for the
    // next record after a lying length): the count and the messages as their interval says.
    void Breathe() {
        const std::uint64_t now = Application().TickCount();
        if (now - lastRefresh_ >= kRefreshInterval) Refresh(now);
    }
    // Shows the current record's number, whatever was shown last.
    void ShowCount() {
        if (shown_ != count_) form_.ImportCountEdit->SetText(std::to_string(count_));
        shown_ = count_;
    }
    int LayerIndex() const { return layerIndex_; }

private:
    static constexpr long long kMaxStride = 1024;

    void Refresh(std::uint64_t now) {
        if (shown_ == 0 || now - lastShown_ >= kShowInterval) {
            ShowCount();
            lastShown_ = now;
        }
        Application().ProcessMessages();
        layerIndex_ = form_.TerrainCombo->ItemIndex();
        lastRefresh_ = lastReading_ = Application().TickCount();
    }

    TFArcview& form_;
    long long count_ = 0, shown_ = 0;
    long long stride_ = 1, untilReading_ = 1;
    std::uint64_t lastRefresh_ = 0, lastReading_ = 0, lastShown_ = 0;
    int layerIndex_ = -1;
};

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
        rtl::PoisonMemory(storage_.get() + count, (capacity_ - count) * sizeof(TVertex2));
    }
    void Unpoison(std::size_t count) {
        rtl::UnpoisonMemory(storage_.get(), count * sizeof(TVertex2));
    }

    std::unique_ptr<TVertex2[]> storage_;
    std::size_t capacity_ = 0;
};

// The values the points of this import carry: the fetched layer's, as float32, or none when
// they are beyond its range, which leaves every point out, since a point the host cannot hold
// is left out, not moved.
struct TPointValues {
    float P1 = 0, P2 = 0;
};
std::optional<TPointValues> NarrowedValues(const TLayerPointValues& layer) {
    TPointValues values;
    if (!NarrowValue(layer.P1, values.P1) || !NarrowValue(layer.P2, values.P2)) return std::nullopt;
    return values;
}

// The one hand-over from decoded shapes to the host, on the importing thread, into the terrain
// list's current layer: a record's content decoded at the window's position by the file's kind
// of shape, each point and each part handed to the entry that takes it before anything of the
// next part is read; and the points and parts that the workers decoded ahead, handed over the
// same way. Every part is decoded into the import's one part buffer, and its starts into the
// import's one room for them.
class THostSink final : public TShapeSink {
public:
    THostSink(TProgress& progress, TReadWindow& window, const TShapeKind* kind,
              const TLayerPointValues& layer)
        : progress_(progress),
          window_(window),
          kind_(kind),
          pointValues_(NarrowedValues(layer)),
          entry_(kind ? HostPartEntry(kind->Entry) : THostPartEntry{}) {}

    TProgress& Progress() const { return progress_; }

    // One record's content at the window's position; nothing for a type whose records send
    // nothing.
    void Decode(std::int64_t content) {
        if (kind_) kind_->Decode(window_, content, kind_->Type, starts_, *this);
    }

    void Point(float x, float y) override {
        if (!pointValues_) return;
        TPointRecord& record = PointRecord();
        record.LayerIndex = progress_.LayerIndex();
        record.X = x;
        record.Y = y;
        record.Param1 = pointValues_->P1;
        record.Param2 = pointValues_->P2;
        try {
            HostAddPoint();
        } catch (const std::exception&) {
            // The host refused this point; the import goes on with the next.
        }
    }
    TVertex2* BeginPart(std::int64_t count) override {
        count_ = std::int32_t(count);
        return vertices_ = parts_.Reserve(std::size_t(count));
    }
    void EndPart() override { Part(vertices_, count_); }

    // A run of the index plan read here, each record counted before anything of it is read.
    void Read(const TRun& run) {
        ReadRun(run, window_, true, kind_, starts_, [this](std::size_t) -> TShapeSink* {
            progress_.BeginRecord();
            return this;
        });
    }

    // One part to the host: one call, its vertices valid while the call lasts.
    void Part(const TVertex2* vertices, std::int32_t count) {
        if (!entry_.Record) return;
        TPartRecord& record = *entry_.Record;
        record.LayerIndex = progress_.LayerIndex();
        record.VertexCount = count;
        record.Vertices = const_cast<TVertex2*>(vertices);
        try {
            entry_.HandOver();
        } catch (const std::exception&) {
            // The host refused this part; the next one is still offered.
        }
        record.Vertices = nullptr;  // the host keeps no address, and neither do we
    }

private:
    TProgress& progress_;
    TReadWindow& window_;
    const TShapeKind* const kind_;  // nullptr: a type whose records send nothing
    const std::optional<TPointValues> pointValues_;
    const THostPartEntry entry_;
    TPartBuffer parts_;
    TPartStarts starts_;
    TVertex2* vertices_ = nullptr;
    std::int32_t count_ = 0;
};

// ---------------------------------------------------------------------------------------------
// The record sources. Each hands the records of the main file to the host sink in file order or
// in the order of the index, counting each record before anything of it is read. A failure
// that the person sees counted as a record is raised after what was decoded of that record,
// any other before it is counted.

// The records front to back, pulled one by one: Next moves to the next record, or is false
// after the last; Selected, asked once the record is counted, says whether its shapes go to the
// host; Transfer hands them over.
template <class Source>
void ImportRecords(THostSink& sink, Source& source) {
    while (source.Next()) {
        sink.Progress().BeginRecord();
        if (source.Selected()) source.Transfer(sink);
    }
}

// After a run's records, its failure, where the selection or the index failed after them:
// counted as one more record, or raised at once.
void EndRun(const TRun& run, TProgress& progress) {
    if (!run.Failure) return;
    if (run.Failure.Counted()) progress.BeginRecord();
    run.Failure.Raise();
}

// The records through the index, read run by run on the importing thread.
void ImportIndexed(THostSink& sink, TIndexPlanner& planner) {
    TRun run;
    while (planner.Plan(run)) {
        sink.Read(run);
        EndRun(run, sink.Progress());
    }
}

// The records through the index, decoded ahead by the workers: the same host calls in the same
// order as ImportIndexed makes them. A run that no worker decodes is read here.
void ImportDecoded(THostSink& sink, TIndexPlanner& planner, TImportWorkers& workers) {
    const std::function<bool(TRun&)> plan = [&planner](TRun& run) { return planner.Plan(run); };
    while (const TDecodedRun* decoded = workers.Next(plan)) {
        const TRun& run = decoded->Run;
        if (decoded->Local) {
            sink.Read(run);
        } else {
            for (std::size_t i = 0; i < run.Count(); ++i) {
                sink.Progress().BeginRecord();
                // A record whose decoding failed hands over what it decoded, then raises.
                if (!run.Read(i) && !decoded->Failure.At(i)) continue;
                if (i < decoded->Records.size()) {
                    const TDecodedRun::TRecord& record = decoded->Records[i];
                    for (const TVertex2& point : decoded->PointsOf(record))
                        sink.Point(point.X, point.Y);
                    for (const TDecodedRun::TPart& part : decoded->PartsOf(record))
                        sink.Part(decoded->Vertices() + part.First, part.Count);
                }
                if (decoded->Failure.At(i)) decoded->Failure.Raise();
            }
        }
        EndRun(run, sink.Progress());
    }
}

// The records front to back, each found where its predecessor ends by its Content Length, or
// where a lying length lost the way, by the next record head (FrontToBack.h); the dialog
// breathes during a long search as it does between records.
class TFrontToBackRecords {
public:
    TFrontToBackRecords(TReadWindow& window, std::int64_t fileSize, std::int32_t shapeType,
                        const std::function<bool()>& selected, TProgress& progress)
        : walk_(window, fileSize, shapeType, [&progress] { progress.Breathe(); }),
          selected_(selected) {}

    bool Next() { return walk_.Next(); }
    bool Selected() { return !selected_ || selected_(); }
    // A length past the end of the file sends nothing.
    void Transfer(THostSink& sink) {
        if (walk_.Fits()) sink.Decode(walk_.ContentBytes());
    }

private:
    TFrontToBackWalk walk_;
    const std::function<bool()>& selected_;  // none: every record is selected
};

void RunImport(TFArcview& form, const std::string& basePath, const TLayerPointValues& layer,
               TProgress& progress) {
    TImportLock lock(form);
    TBusyCursor busy;

    const std::string mainFile = CompanionFile(basePath, "SHP");
    TMainFile file(mainFile);
    if (!file.Header) return;
    THostSink sink(progress, file.Window, FindShapeKind(file.Header->ShapeType), layer);
    TIndexFile index = OpenIndex(CompanionFile(basePath, "SHX"));

    // The n-th shape belongs to the n-th row of the file, deleted or not.
    const std::unique_ptr<TDBF> table =
        OpenCompanionTable(CompanionFile(basePath, "DBF"), TTableRows::All);
    if (!table) return;

    // The column and the value cannot change during the import: their lists are disabled.
    std::optional<TColumnSelection> selection;
    if (form.SelectColCombo->ItemIndex() != 0)
        selection.emplace(*table, form.SelectColCombo->Text(), form.SelectValueCombo->Text());
    std::function<bool()> selected;  // none: every record is selected
    if (selection) selected = [&] { return selection->Next(); };

    try {
        if (index.Stream) {
            const std::unique_ptr<TImportWorkers> workers =
                TImportWorkers::Start(form.WorkerTuning(), mainFile, file.Header->ShapeType,
                                      file.Size, index.Entries, file.Window.Capacity());
            TIndexPlanner planner(
                index, file.Size,
                workers ? workers->RunBytes() : std::int64_t(file.Window.Capacity()), selected);
            if (workers)
                ImportDecoded(sink, planner, *workers);
            else
                ImportIndexed(sink, planner);
        } else {
            TFrontToBackRecords records(file.Window, file.Size, file.Header->ShapeType, selected,
                                        progress);
            ImportRecords(sink, records);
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

void TFArcview::ImportSHP(const std::string& basePath, const TLayerPointValues& layer) {
    // The count keeps the value it last showed.
    RunAsserting("ImportSHP", kImportLine, [&] {
        TProgress progress(*this);
        RunImport(*this, basePath, layer, progress);
    });
}
