#pragma once
// Worker threads for the geometry of a large import. One thread cannot go faster than the
// system copies the main file out of its cache, so the copy and the decoding (every vertex
// narrowed) are shared out: each worker reads whole runs of the index plan with a stream and a
// window of its own and decodes their records ahead, while the thread of the import takes the
// decoded runs in file order and makes the host calls itself, exactly as it would have made
// them reading the runs alone. The host is never called from a worker.
//
// Memory stays bounded: only so many runs, holding so many bytes of the file, are ahead at a
// time, and a run's vertices are released once they exceed what an ordinary run needs. Every
// worker has ended when the object is destroyed, whatever ended the import.
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "shapefile/IndexPlan.h"
#include "hostapi/HostRecords.h"

namespace shp {

struct TShapeKind;

// A planned run with what its records decode to. Runs are written by different threads at
// once, so none shares a cache line with another.
class alignas(64) TDecodedRun {
public:
    // What one record decoded to: its points, one after another in Vertices(), and its parts,
    // so that a kind of several points a record needs no room of its own.
    struct TRecord {
        std::size_t FirstPoint = 0;  // in Vertices()
        std::uint32_t Points = 0;
        std::uint32_t FirstPart = 0, Parts = 0;  // in Parts
    };
    struct TPart {
        std::size_t First = 0;  // in Vertices()
        std::int32_t Count = 0;
    };

    TRun Run;
    std::vector<TRecord> Records;  // one for each record of Run
    std::vector<TPart> Parts;
    // Decoding stopped at a record with this failure, after the parts it had decoded; a run
    // that could not be made ready for decoding fails at its first record.
    TRunFailure Failure;
    // Not decoded: a run of one record larger than RunBytes, which the importing thread reads
    // itself.
    bool Local = false;

    const TVertex2* Vertices() const { return vertices_.get(); }
    std::span<const TVertex2> PointsOf(const TRecord& record) const {
        return {vertices_.get() + record.FirstPoint, record.Points};
    }
    std::span<const TPart> PartsOf(const TRecord& record) const {
        return {Parts.data() + record.FirstPart, record.Parts};
    }

private:
    friend class TImportWorkers;
    friend class TRunSink;
    // Room for `count` more vertices, or nullptr when there is none to be had.
    TVertex2* AppendVertices(std::int64_t count);
    // Room for `count` vertices in all, before any is appended.
    void Reserve(std::size_t count);
    void Clear();

    std::unique_ptr<TVertex2[]> vertices_;
    std::size_t capacity_ = 0, used_ = 0;
    bool done_ = false;
};

// How an import shares its decoding out: the shipped choice by default. Tests and fuzz targets
// pass a tuning that starts the workers on files of a few records.
struct TWorkerTuning {
    // Main files smaller than this, or whose records are smaller on average than RecordBytes,
    // are read by the importing thread alone.
    std::int64_t FromBytes = std::int64_t(8) << 20;
    std::int64_t RecordBytes = 256;
    // Workers for every file, whatever its size; nullopt: by the size and the processors this
    // process may use.
    std::optional<int> Workers;
    std::optional<std::int64_t> RunBytes;  // the bytes a run holds; nullopt: a few windows
};

class TImportWorkers {
public:
    // The workers for the import of `fileName`, the main file of `shapeType`, of `fileBytes`
    // and `records` as its index tells, each reading through a window of `windowBytes`; nullptr
    // when the import reads alone: the tuning gives the file none, or a worker's stream cannot
    // be opened or its thread not started.
    static std::unique_ptr<TImportWorkers> Start(const TWorkerTuning& tuning,
                                                 const std::string& fileName,
                                                 std::int32_t shapeType, std::int64_t fileBytes,
                                                 std::int64_t records, std::size_t windowBytes);
    ~TImportWorkers();
    TImportWorkers(const TImportWorkers&) = delete;
    TImportWorkers& operator=(const TImportWorkers&) = delete;

    // The bytes to read that a run planned for the workers may hold.
    std::int64_t RunBytes() const { return runBytes_; }

    // Gives the workers the plan's next runs, as many as may be ahead, then returns the first
    // run in file order once it is decoded; nullptr when the plan has none left. plan(run)
    // fills a run and is false when there are no more; it runs on this thread. The run stays
    // valid until the next call.
    TDecodedRun* Next(const std::function<bool(TRun&)>& plan);

private:
    struct TWorker;
    TImportWorkers(const TWorkerTuning& tuning, const std::string& fileName, std::int32_t shapeType,
                   int workers, std::size_t windowBytes);
    void Stop();
    void Work(TWorker& worker);
    void Decode(TDecodedRun& run, TWorker& worker);

    const TShapeKind* kind_;  // nullptr: a type whose records decode to nothing
    std::int64_t runBytes_;
    std::vector<std::unique_ptr<TWorker>> workers_;
    std::vector<std::unique_ptr<TDecodedRun>> runs_;
    std::vector<TDecodedRun*> free_;
    std::deque<TDecodedRun*> ahead_;    // given to the workers, in file order
    std::deque<TDecodedRun*> waiting_;  // of those, the ones no worker has taken yet
    TDecodedRun* handedOut_ = nullptr;
    std::int64_t bytesAhead_ = 0;
    bool planned_ = false;  // the plan has no runs left

    std::mutex lock_;
    std::condition_variable work_, decoded_;
    std::atomic<bool> stop_{false};
};

// The worker threads alive in the process now: for tests, which hold that none outlives its
// import.
int ImportWorkersAlive();

}  // namespace shp
