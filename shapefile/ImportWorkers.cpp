#include "shapefile/ImportWorkers.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "shapefile/Narrowing.h"
#include "shapefile/RunReading.h"
#include "shapefile/ShapeKinds.h"
#include "shapefile/ShapeRecords.h"
#include "shapefile/ShapefileLayout.h"
#include "platform/rtl/FileStream.h"
#include "platform/rtl/Processors.h"
#include "platform/rtl/ScopeExit.h"
#include "platform/rtl/ReadWindow.h"

namespace shp {

namespace {

constexpr int kMostWorkers = 4;
// The runs ahead: so many per worker, and so many bytes of the file in all, unless one run
// alone is larger (a record of a million vertices).
constexpr std::size_t kRunsBesideWorkers = 2;
constexpr std::int64_t kBytesAhead = 16 << 20;
// Runs of several windows: under Wine every wait and wake of a thread is a round trip to its
// server, so the fewer runs, the fewer of them.
constexpr std::int64_t kWindowsPerRun = 4;
// A run's vertices are kept for the next run up to this many; a larger room is given back.
constexpr std::size_t kKeptVertices = std::size_t(1) << 18;

std::atomic<int> gWorkersAlive{0};

// The workers an import of a main file of this size and this many records gets: none for a
// small file, where starting them costs more than they save, nor for small records, else two
// to four by the processors this process may use, unless the tuning says how many.
int ImportWorkerCount(const TWorkerTuning& tuning, std::int64_t fileBytes, std::int64_t records) {
    if (tuning.Workers) return *tuning.Workers;
    // Below FromBytes a file is imported by one thread in less time than workers take to
    // start. Small records cost the importing thread as much to take from a worker as to read
    // itself: a decoded point crosses from one processor's cache to the other's, and is
    // about as large as the point in the file.
    if (fileBytes < tuning.FromBytes ||
        fileBytes < tuning.RecordBytes * std::max<std::int64_t>(records, 1))
        return 0;
    // The importing thread mostly waits for the workers while the host only counts, so even two
    // processors keep two workers busy; one processor gains nothing from them.
    const int processors = rtl::ProcessorCount();
    if (processors < 2) return 0;
    return std::clamp(processors - 1, 2, kMostWorkers);
}

}  // namespace

int ImportWorkersAlive() { return gWorkersAlive.load(); }

TVertex2* TDecodedRun::AppendVertices(std::int64_t count) {
    const std::size_t n = std::size_t(count);
    if (n > capacity_ - used_) {
        const std::size_t grown = std::max(used_ + n, 2 * capacity_);
        std::unique_ptr<TVertex2[]> larger;
        try {
            larger.reset(new TVertex2[grown]);
        } catch (const std::bad_alloc&) {
            return nullptr;
        }
        if (used_) std::memcpy(larger.get(), vertices_.get(), used_ * sizeof(TVertex2));
        vertices_ = std::move(larger);
        capacity_ = grown;
    }
    TVertex2* room = vertices_.get() + used_;
    used_ += n;
    return room;
}

void TDecodedRun::Reserve(std::size_t count) {
    if (count <= capacity_) return;
    vertices_.reset(new TVertex2[count]);
    capacity_ = count;
}

void TDecodedRun::Clear() {
    Records.clear();
    Parts.clear();
    Failure = {};
    used_ = 0;
    done_ = false;
    Local = false;
    if (capacity_ > kKeptVertices) {
        vertices_.reset();
        capacity_ = 0;
    }
}

// Each record's points, or its parts, appended to the run's vertices.
class TRunSink : public TShapeSink {
public:
    explicit TRunSink(TDecodedRun& run) : run_(run) {}
    // What is decoded from now on belongs to `record`.
    void Begin(TDecodedRun::TRecord& record) {
        record_ = &record;
        record.FirstPart = std::uint32_t(run_.Parts.size());
    }
    void Point(float x, float y) override {
        // The run's room holds a vertex for every 16 bytes it reads, so a point always fits.
        TVertex2* room = run_.AppendVertices(1);
        if (!room) return;
        if (record_->Points++ == 0) record_->FirstPoint = std::size_t(room - run_.vertices_.get());
        *room = {x, y};
    }
    TVertex2* BeginPart(std::int64_t count) override {
        TVertex2* room = run_.AppendVertices(count);
        if (room) part_ = {std::size_t(room - run_.vertices_.get()), std::int32_t(count)};
        return room;
    }
    void EndPart() override {
        run_.Parts.push_back(part_);
        ++record_->Parts;
    }

private:
    TDecodedRun& run_;
    TDecodedRun::TRecord* record_ = nullptr;
    TDecodedRun::TPart part_;
};

struct TImportWorkers::TWorker {
    TFileStream stream;
    TReadWindow window;
    TPartStarts starts;
    std::thread thread;

    TWorker(const std::string& fileName, std::size_t windowBytes)
        : stream(fileName, TFileMode::OpenRead), window(stream, windowBytes) {}
};

std::unique_ptr<TImportWorkers> TImportWorkers::Start(const TWorkerTuning& tuning,
                                                      const std::string& fileName,
                                                      std::int32_t shapeType,
                                                      std::int64_t fileBytes, std::int64_t records,
                                                      std::size_t windowBytes) {
    const int count = ImportWorkerCount(tuning, fileBytes, records);
    if (count <= 0) return nullptr;
    std::unique_ptr<TImportWorkers> workers(
        new TImportWorkers(tuning, fileName, shapeType, count, windowBytes));
    if (workers->workers_.empty()) return nullptr;
    return workers;
}

TImportWorkers::TImportWorkers(const TWorkerTuning& tuning, const std::string& fileName,
                               std::int32_t shapeType, int workers, std::size_t windowBytes)
    : kind_(FindShapeKind(shapeType)),
      runBytes_(tuning.RunBytes.value_or(kWindowsPerRun * std::int64_t(windowBytes))) {
    try {
        for (int i = 0; i < workers; ++i)
            workers_.push_back(std::make_unique<TWorker>(fileName, windowBytes));
    } catch (const std::exception&) {
        workers_.clear();  // the import reads alone
        return;
    }
    for (std::size_t i = 0; i < workers_.size() + kRunsBesideWorkers; ++i) {
        runs_.push_back(std::make_unique<TDecodedRun>());
        free_.push_back(runs_.back().get());
    }
    try {
        for (auto& worker : workers_)
            worker->thread = std::thread([this, &w = *worker] { Work(w); });
    } catch (const std::exception&) {
        Stop();  // no threads to be had: the import reads alone
        workers_.clear();
    }
}

TImportWorkers::~TImportWorkers() { Stop(); }

void TImportWorkers::Stop() {
    {
        std::lock_guard<std::mutex> hold(lock_);
        stop_ = true;
    }
    work_.notify_all();
    for (auto& worker : workers_)
        if (worker->thread.joinable()) worker->thread.join();
}

TDecodedRun* TImportWorkers::Next(const std::function<bool(TRun&)>& plan) {
    std::unique_lock<std::mutex> hold(lock_);
    if (handedOut_) {
        handedOut_->Clear();
        free_.push_back(handedOut_);
        handedOut_ = nullptr;
    }
    // Planning reads the index and the table, on this thread; the workers go on meanwhile.
    while (!planned_ && !free_.empty() && (ahead_.empty() || bytesAhead_ < kBytesAhead)) {
        TDecodedRun* run = free_.back();
        free_.pop_back();
        hold.unlock();
        bool more;
        try {
            more = plan(run->Run);
        } catch (...) {
            hold.lock();
            free_.push_back(run);
            throw;
        }
        hold.lock();
        if (!more) {
            planned_ = true;
            free_.push_back(run);
            break;
        }
        run->Run.KeepEntries();  // the index's window moves on with the next run
        ahead_.push_back(run);
        if (run->Run.Bytes > runBytes_) {
            // A record larger than a run is read by the importing thread into the import's one
            // part buffer when its turn comes, rather than into a second buffer here.
            run->Local = true;
            run->done_ = true;
            continue;
        }
        bytesAhead_ += run->Run.Bytes;
        waiting_.push_back(run);
        work_.notify_one();
    }
    if (ahead_.empty()) return nullptr;
    TDecodedRun* first = ahead_.front();
    decoded_.wait(hold, [first] { return first->done_; });
    ahead_.pop_front();
    if (!first->Local) bytesAhead_ -= first->Run.Bytes;
    handedOut_ = first;
    return first;
}

void TImportWorkers::Work(TWorker& worker) {
    ++gWorkersAlive;
    const rtl::TScopeExit ended([] { --gWorkersAlive; });
    for (;;) {
        TDecodedRun* run;
        {
            std::unique_lock<std::mutex> hold(lock_);
            work_.wait(hold, [this] { return stop_ || !waiting_.empty(); });
            if (stop_) return;
            run = waiting_.front();
            waiting_.pop_front();
        }
        Decode(*run, worker);
        {
            std::lock_guard<std::mutex> hold(lock_);
            run->done_ = true;
        }
        decoded_.notify_one();
    }
}

// What a run's records decode to, read as the importing thread would read them itself: a
// record whose header contradicts its entry gives nothing.
void TImportWorkers::Decode(TDecodedRun& run, TWorker& worker) {
    const TRun& planned = run.Run;
    try {
        run.Records.assign(planned.Count(), TDecodedRun::TRecord());
        // Room for every vertex the run's bytes can hold, so it grows no more while decoding.
        run.Reserve(std::size_t(planned.Bytes / std::int64_t(kPointSize)));
    } catch (...) {
        run.Records.clear();
        run.Failure = {std::current_exception(), 0, true};
        return;
    }
    TRunSink sink(run);
    std::size_t at = 0;
    try {
        ReadRun(planned, worker.window, false, kind_, worker.starts,
                [&](std::size_t i) -> TShapeSink* {
                    if (stop_) return nullptr;
                    at = i;
                    sink.Begin(run.Records[i]);
                    return &sink;
                });
    } catch (...) {
        run.Failure = {std::current_exception(), at, true};
    }
}

}  // namespace shp
