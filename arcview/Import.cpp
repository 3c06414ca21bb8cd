// The record import: every record of the main file, in file order or in the order of its
// index, becomes host calls; the table moves one record per shape record so that the n-th
// shape is compared with the n-th table record.
//
// Reading is bounded by each record's Content Length, so one odd record (a null shape, a
// record of another type, counts that do not fit) costs that record only and the next record
// is still found where its predecessor ends.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

#include "arcview/Arcview.h"
#include "arcview/CompanionTable.h"
#include "arcview/ShapefileLayout.h"
#include "arcview/ValueText.h"
#include "dbf/DBF.h"
#include "platform/rtl/ByteReader.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FileStream.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/Edit.h"

namespace {

using namespace shp;

constexpr std::size_t kRecordHeaderSize = 8;
constexpr std::size_t kContentLengthOffset = 4;
constexpr std::size_t kIndexEntrySize = 8;

constexpr std::size_t kPointContentSize = 20;  // own type, X, Y
constexpr std::size_t kPartsHeadSize = 44;     // own type, box, NumParts, NumPoints
constexpr std::size_t kNumPartsOffset = 36;
constexpr std::size_t kNumPointsOffset = 40;
constexpr std::size_t kPointSize = 16;
// Points are decoded from batches of this many, well below the stream's read-ahead, so a
// batch is served from the stream's buffer.
constexpr std::size_t kPointBatch = 256;

// Rounds to the nearest float32; false when that is not a finite value. Values within half a
// unit above the largest float still round to it.
constexpr double kFloatLimit = double(std::numeric_limits<float>::max()) + 0x1p103;
bool Narrow(double value, float& result) {
    if (!(std::fabs(value) < kFloatLimit)) return false;
    result = static_cast<float>(value);
    return true;
}
float NarrowOrZero(double value) {
    float result;
    return Narrow(value, result) ? result : 0.0f;
}

// Disables what could start a second import or change this one's inputs, and puts every
// control's state back however the import ends. The terrain list stays live: a change applies
// to the next point or part.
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

// The main file and where the next read happens.
struct TMainFile {
    TFileStream stream;
    std::int64_t size;

    explicit TMainFile(const std::string& name)
        : stream(name, TFileMode::OpenRead), size(stream.Size()) {}

    void MoveTo(std::int64_t position) {
        if (stream.Position() != position) stream.SetPosition(position);
    }
};

// The .shx: entry i gives where record i lies and its content length.
struct TIndexFile {
    std::unique_ptr<TFileStream> stream;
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
        unsigned char header[kFileHeaderSize];
        if (size < std::int64_t(kFileHeaderSize) ||
            (size - std::int64_t(kFileHeaderSize)) % std::int64_t(kIndexEntrySize) != 0)
            return index;
        stream->ReadBuffer(header, sizeof header);
        if (rtl::LoadI32BE(header + kFileCodeOffset) != kFileCode) return index;
        index.entries = (size - std::int64_t(kFileHeaderSize)) / std::int64_t(kIndexEntrySize);
        index.stream = std::move(stream);
    } catch (const EStreamError&) {
        index = TIndexFile();
    }
    return index;
}

// What the transfer routines need while one record is read.
struct TTransfer {
    TFArcview& form;
    TMainFile& file;
    std::int32_t fileShapeType;
};

// Reads up to `limit` bytes of the record's content into `head`; returns how many.
std::size_t ReadHead(TMainFile& file, unsigned char* head, std::size_t limit,
                     std::int64_t content) {
    std::size_t n = std::size_t(std::min<std::int64_t>(content, std::int64_t(limit)));
    file.stream.ReadBuffer(head, n);
    return n;
}

void TransferPoint(TTransfer& t, std::int64_t content, bool selected) {
    unsigned char point[kPointContentSize];
    std::size_t n = ReadHead(t.file, point, sizeof point, content);
    if (n < sizeof point || rtl::LoadI32LE(point) != kPointShape || !selected) return;

    const TLayerInfo& layer = LayerInfo();
    float x, y, p1, p2;
    // A point that the host cannot hold as float32 is left out, not moved.
    if (!Narrow(rtl::LoadF64LE(point + 4), x) || !Narrow(rtl::LoadF64LE(point + 12), y) ||
        !Narrow(LoadParam(layer.PointParam1Bytes), p1) ||
        !Narrow(LoadParam(layer.PointParam2Bytes), p2))
        return;
    TPointRecord& record = PointRecord();
    record.LayerIndex = t.form.TerrainCombo->ItemIndex();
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

// Reads `count` points; into `vertices` when there is a buffer, otherwise they are dropped.
void ReadPoints(TMainFile& file, std::int64_t count, TVertex2* vertices) {
    if (!vertices) {
        file.stream.Seek(count * std::int64_t(kPointSize), TSeekOrigin::Current);
        return;
    }
    unsigned char batch[kPointBatch * kPointSize];
    while (count > 0) {
        std::size_t n = std::size_t(std::min<std::int64_t>(count, std::int64_t(kPointBatch)));
        file.stream.ReadBuffer(batch, n * kPointSize);
        for (std::size_t i = 0; i < n; ++i, ++vertices) {
            vertices->X = NarrowOrZero(rtl::LoadF64LE(batch + i * kPointSize));
            vertices->Y = NarrowOrZero(rtl::LoadF64LE(batch + i * kPointSize + 8));
        }
        count -= std::int64_t(n);
    }
}

// Polylines and polygons: one host call per part. A part's points are read into its own
// buffer of exactly its size, and the part is handed over before anything of the next part is
// read; the buffer is released as soon as the host returns.
template <class Record>
void TransferParts(TTransfer& t, std::int64_t content, bool selected, Record& record,
                   void (*handOver)()) {
    Application().ProcessMessages();
    unsigned char head[kPartsHeadSize];
    std::size_t n = ReadHead(t.file, head, sizeof head, content);
    if (n < sizeof head || rtl::LoadI32LE(head) != t.fileShapeType) return;
    std::int64_t numParts = rtl::LoadI32LE(head + kNumPartsOffset);
    std::int64_t numPoints = rtl::LoadI32LE(head + kNumPointsOffset);
    // Counts whose layout does not fit the record make it malformed: nothing of it is sent.
    if (numParts < 0 || numPoints < 0 ||
        std::int64_t(kPartsHeadSize) + 4 * numParts + std::int64_t(kPointSize) * numPoints >
            content)
        return;

    // The file's bytes land in the array itself and are decoded in place, so the record's
    // part starts take their own size once.
    std::vector<std::int32_t> starts(static_cast<std::size_t>(numParts));
    t.file.stream.ReadBuffer(starts.data(), starts.size() * sizeof(std::int32_t));
    for (std::int32_t& start : starts) {
        unsigned char bytes[sizeof start];
        std::memcpy(bytes, &start, sizeof bytes);
        start = rtl::LoadI32LE(bytes);
    }

    // A start counts only above the previous counted one and below NumPoints, so parts are
    // never empty and never reach past the record's points.
    std::size_t p = 0;
    auto nextStart = [&](std::int64_t after) -> std::int64_t {
        for (; p < starts.size(); ++p)
            if (starts[p] > after && starts[p] < numPoints) return starts[p++];
        return numPoints;
    };
    std::int64_t begin = nextStart(-1);
    ReadPoints(t.file, begin, nullptr);  // points before the first part belong to none
    while (begin < numPoints) {
        std::int64_t end = nextStart(begin);
        std::int64_t count = end - begin;
        std::unique_ptr<TVertex2[]> vertices;
        try {
            vertices.reset(new TVertex2[std::size_t(count)]);
        } catch (const std::bad_alloc&) {
            // This part's points are read and dropped; the next part may still fit.
        }
        record.LayerIndex = t.form.TerrainCombo->ItemIndex();
        record.VertexCount = std::int32_t(count);
        record.Vertices = vertices.get();
        ReadPoints(t.file, count, vertices.get());
        if (selected && vertices) {
            try {
                handOver();
            } catch (const std::exception&) {
                // The host refused this part; the next one is still offered.
            }
        }
        vertices.reset();
        record.Vertices = nullptr;  // the host keeps no address, and neither do we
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

// Content lengths are unsigned here: a negative one is as far beyond the file as a huge one.
std::int64_t ContentBytes(const unsigned char* recordHeader) {
    return 2 * std::int64_t(rtl::LoadU32BE(recordHeader + kContentLengthOffset));
}

void RunImport(TFArcview& form, const std::string& basePath) {
    TImportLock lock(form);
    TBusyCursor busy;

    TMainFile file(CompanionFile(basePath, "SHP"));
    unsigned char header[kFileHeaderSize];
    file.stream.ReadBuffer(header, sizeof header);
    if (rtl::LoadI32BE(header + kFileCodeOffset) != kFileCode) {
        Application().MessageBox(kNotAShapefile);
        return;
    }
    TTransfer transfer{form, file, rtl::LoadI32LE(header + kShapeTypeOffset)};
    TIndexFile index = OpenIndex(CompanionFile(basePath, "SHX"));

    const std::unique_ptr<TDBF> table = OpenCompanionTable(CompanionFile(basePath, "DBF"));
    if (!table) return;

    long long count = 0;
    // Shows the count, lets the dialog breathe, and says whether the record is selected.
    auto beginRecord = [&]() {
        ++count;
        form.ImportCountEdit->SetText(std::to_string(count));
        Application().ProcessMessages();
        if (form.SelectColCombo->ItemIndex() == 0) return true;  // "Select All"
        return ValueText(*table, form.SelectColCombo->Text()) == form.SelectValueCombo->Text();
    };

    unsigned char recordHeader[kRecordHeaderSize];
    if (index.stream) {
        for (std::int64_t i = 0; i < index.entries; ++i) {
            unsigned char entry[kIndexEntrySize];
            index.stream->ReadBuffer(entry, sizeof entry);
            std::int64_t start = 2 * std::int64_t(rtl::LoadU32BE(entry));
            std::int64_t content = ContentBytes(entry);
            bool selected = beginRecord();
            // An entry that points outside the main file, or that its record's header
            // contradicts, sends nothing; the next entry is still read.
            if (start >= std::int64_t(kFileHeaderSize) &&
                content <= file.size - start - std::int64_t(kRecordHeaderSize)) {
                file.MoveTo(start);
                file.stream.ReadBuffer(recordHeader, sizeof recordHeader);
                if (ContentBytes(recordHeader) == content) {
                    TransferRecord(transfer, content, selected);
                    file.MoveTo(start + std::int64_t(kRecordHeaderSize) + content);
                }
            }
            table->Next();
        }
    } else {
        std::int64_t position = kFileHeaderSize;
        while (file.stream.Read(recordHeader, sizeof recordHeader) == sizeof recordHeader) {
            std::int64_t content = ContentBytes(recordHeader);
            position += kRecordHeaderSize;
            bool selected = beginRecord();
            // A record cut short by the end of the file sends nothing and ends the import.
            if (content > file.size - position) break;
            TransferRecord(transfer, content, selected);
            position += content;
            file.MoveTo(position);
            table->Next();
        }
    }
    form.ImportCountEdit->SetText("Completed");
}

}  // namespace

void TFArcview::ImportSHP(const std::string& basePath) {
    try {
        RunImport(*this, basePath);
    } catch (const std::exception&) {
        // Everything the import opened is closed by now; the count keeps its last value.
        throw EAssertionFailed("ImportSHP", "arcview", 339);
    }
}
