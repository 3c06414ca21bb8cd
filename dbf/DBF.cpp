#include "dbf/DBF.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <exception>

#include "dbf/DBFText.h"
#include "platform/db/DataSetMessage.h"
#include "platform/rtl/CodePage.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/NumberText.h"
#include "platform/rtl/ScopeExit.h"

namespace {

constexpr int kBookmarkBytes = 4;
constexpr int kBufferTail = 8;  // bookmark, bookmark flag and three spare bytes
constexpr int kDateWidth = 8;   // "yyyymmdd"
constexpr std::int32_t kMaxHeaderRecordLength = 32767;

TFieldType TypeLetterKind(unsigned char letter) {
    switch (letter) {
    case 'C': return ftString;
    case 'N':
    case 'F': return ftFloat;
    case 'L': return ftBoolean;
    case 'D': return ftDate;
    default: return ftUnknown;
    }
}

int TypeLetterSize(unsigned char letter, int width) { return letter == 'C' ? width : 0; }

}  // namespace

using dbf::detail::StoredDate;
using dbf::detail::StoredLogical;
using dbf::detail::StoredNumber;
using dbf::detail::StoredTextRange;
using dbf::detail::TrimRange;

TDBF::TDBF() { deletionFlagWidth_ = 1; }

TDBF::~TDBF() { DestroyClose(); }

void TDBF::CheckOpen() const {
    if (!cursorOpen_ || !tableStream_) DatabaseErrorClosed();
}

std::int64_t TDBF::RecordPosition(std::int32_t index) const {
    return std::int64_t(dataStart_) + std::int64_t(index) * std::int64_t(recordLength_);
}

// ---------------------------------------------------------------- open and close

void TDBF::OpenTable() {
    // Where file names are case-sensitive, "ROADS.DBF" still finds "roads.dbf", as it would
    // on Windows.
    const std::string path = rtl::ResolveFileNameCase(tableName_);
    if (!rtl::FileExists(path)) throw EDBFError("Open: Table file not found");
    const TFileMode mode = !readOnly_    ? TFileMode::OpenReadWrite
                           : shareWrite_ ? TFileMode::OpenRead
                                         : TFileMode::OpenReadDenyWrite;
    tableStream_ = std::make_unique<TFileStream>(path, mode);
    tableStream_->ReadBuffer(header_.Bytes.data(), kDBFHeaderSize);
    currentIndex_ = -1;
    SetBookmarkSize(kBookmarkBytes);
    if (!fieldWidths_) fieldWidths_ = std::make_unique<std::vector<int>>();
    if (!fieldDecimals_) fieldDecimals_ = std::make_unique<std::vector<int>>();
    if (!fieldOffsets_) fieldOffsets_ = std::make_unique<std::vector<int>>();
    ReadFieldDescriptors();
    bookmarkOffset_ = recordLength_;
    bufferSize_ = recordLength_ + kBufferTail;
    CreateFields();
    SetDisplayFormats();
    recordTotal_ = header_.RecordCount();
    cursorOpen_ = true;
}

void TDBF::ReadFieldDescriptors() {
    TFieldDefs& defs = MutableFieldDefs();
    defs.Clear();
    tableStream_->SetPosition(kDBFHeaderSize);
    const int headerLength = header_.HeaderLength();
    // The header length bounds the descriptors; other writers put more behind the terminator
    // (a 263-byte backlink, padding), so the terminator ends them where it comes first.
    const int room = (headerLength - kDBFHeaderSize) / kDBFDescriptorSize;
    for (auto* list : {&fieldWidths_, &fieldDecimals_, &fieldOffsets_}) {
        if (!*list) *list = std::make_unique<std::vector<int>>();
        (*list)->clear();
    }
    int offset = 0;
    int count = 0;
    for (; count < room; ++count) {
        TDBFFieldDescriptor d;
        const std::size_t got = tableStream_->Read(d.Bytes.data(), kDBFDescriptorSize);
        if (got >= 1 && d.Bytes[0] == kDBFTerminator) break;
        if (got != kDBFDescriptorSize) {
            defs.Clear();
            throw EDBFError("Open: field descriptor " + std::to_string(count + 1) + " of " +
                            std::to_string(room) + " is cut short by the end of the file");
        }
        const auto nameEnd = std::find(d.Bytes.begin(), d.Bytes.begin() + d.kNameLength, 0);
        std::string name(d.Bytes.begin(), nameEnd);
        rtl::CharToOemBuff(name.data(), name.data(), name.size());
        defs.Add(name, TypeLetterKind(d.TypeLetter()), TypeLetterSize(d.TypeLetter(), d.Width()),
                 false, count + 1);
        fieldOffsets_->push_back(offset);
        fieldWidths_->push_back(d.Width());
        fieldDecimals_->push_back(d.Decimals());
        offset += d.Width();
    }
    // A table without descriptors has records of the deletion flag alone; nothing of a table
    // this component had open before may leak in.
    recordLength_ = offset + deletionFlagWidth_;
    // The records follow the header where it makes room for the descriptors and the
    // terminator; a header length too short for them is a writer's slip, not an overlap.
    const std::int32_t afterTerminator = kDBFHeaderSize + kDBFDescriptorSize * count + 1;
    dataStart_ = std::max(afterTerminator, std::int32_t(headerLength));
    // What the file holds bounds every walk, whatever the header's count claims; a record
    // that the end of the file cuts short still counts.
    std::int64_t recordBytes = tableStream_->Size() - dataStart_;
    // The end-of-file marker that writers put after the last record is no record of its own,
    // even where the header claims more records than the file holds.
    if (recordLength_ > 1 && recordBytes > 0 && recordBytes % recordLength_ == 1) {
        const std::int64_t position = tableStream_->Position();
        unsigned char last = 0;
        tableStream_->SetPosition(tableStream_->Size() - 1);
        if (tableStream_->Read(&last, 1) == 1 && last == kDBFEndOfFile) --recordBytes;
        tableStream_->SetPosition(position);
    }
    fileRecords_ = recordBytes <= 0
                       ? 0
                       : std::int32_t(std::min<std::int64_t>(
                             (recordBytes + recordLength_ - 1) / recordLength_, INT32_MAX));
}

void TDBF::SetDisplayFormats() {
    for (int i = 0; i < FieldCount() && std::size_t(i) < fieldDecimals_->size(); ++i) {
        auto* number = dynamic_cast<TFloatField*>(&Fields(i));
        int decimals = (*fieldDecimals_)[std::size_t(i)];
        if (number && decimals > 0) number->SetDisplayFormat("0." + std::string(decimals, '0'));
    }
}

void TDBF::WriteHeader() {
    if (!tableStream_) return;
    tableStream_->SetPosition(0);
    tableStream_->WriteBuffer(header_.Bytes.data(), kDBFHeaderSize);
}

void TDBF::CloseTable() {
    std::exception_ptr failure;
    // Only a table that records were appended to is written: one that was only read stays as
    // it was, also when its header states no record length (the computed one served).
    if (cursorOpen_ && !readOnly_ && header_.RecordCount() != recordTotal_) {
        try {
            if (recordLength_ > kMaxHeaderRecordLength) {
                // The record length cannot be stored; the count still is, so that records
                // appended in this session stay part of the table.
                header_.SetRecordCount(recordTotal_);
                WriteHeader();
                throw EDBFError("Close: record length " + std::to_string(recordLength_) +
                                " does not fit the header (at most " +
                                std::to_string(kMaxHeaderRecordLength) + ")");
            }
            header_.SetRecordLength(std::int16_t(recordLength_));
            header_.SetRecordCount(recordTotal_);
            WriteHeader();
        } catch (...) {
            failure = std::current_exception();
        }
    }
    if (DefaultFields()) DestroyFields();
    fieldOffsets_.reset();
    fieldWidths_.reset();
    fieldDecimals_.reset();
    currentIndex_ = -1;
    cursorOpen_ = false;
    tableStream_.reset();
    if (failure) std::rethrow_exception(failure);
}

bool TDBF::TableIsOpen() { return cursorOpen_; }

// ---------------------------------------------------------------- buffers and bookmarks

TRecordBuffer TDBF::NewRecordBuffer() { return new unsigned char[std::size_t(bufferSize_) + 1](); }

void TDBF::DisposeRecordBuffer(TRecordBuffer& buffer) {
    delete[] buffer;
    buffer = nullptr;
}

void TDBF::ReadBookmark(TRecordBuffer buffer, void* destination) {
    std::memcpy(destination, buffer + bookmarkOffset_, kBookmarkBytes);
}

void TDBF::WriteBookmark(TRecordBuffer buffer, const void* bookmark) {
    std::memcpy(buffer + bookmarkOffset_, bookmark, kBookmarkBytes);
}

TBookmarkFlag TDBF::ReadBookmarkFlag(TRecordBuffer buffer) {
    return TBookmarkFlag(buffer[bookmarkOffset_ + kBookmarkBytes]);
}

void TDBF::WriteBookmarkFlag(TRecordBuffer buffer, TBookmarkFlag flag) {
    buffer[bookmarkOffset_ + kBookmarkBytes] = flag;
}

void TDBF::BlankRecord(TRecordBuffer buffer) { std::memset(buffer, ' ', std::size_t(bufferSize_)); }

std::uint16_t TDBF::RecordDataSize() { return std::uint16_t(recordLength_); }

// ---------------------------------------------------------------- cursor

bool TDBF::Accepted(TRecordBuffer buffer) {
    if (buffer[0] == kDBFDeletedFlag && !includeDeleted_) return false;
    return !Filtered() || RecordMatchesFilter(buffer);
}

bool TDBF::CurrentRecordDeleted() const {
    TRecordBuffer buffer = ActiveBuffer();
    return buffer && buffer[0] == kDBFDeletedFlag;
}

std::int32_t TDBF::ReachableRecords() const { return std::min(recordTotal_, fileRecords_); }

std::string_view TDBF::FieldBytes(const TField& field) const {
    TRecordBuffer buffer = ActiveBuffer();
    const auto [offset, width] = FieldSpan(field);
    if (!buffer || width == 0) return {};
    return {reinterpret_cast<const char*>(buffer) + offset, width};
}

TDBF::TRecordLayout TDBF::RecordLayout() const {
    CheckOpen();
    return {dataStart_, recordLength_, recordTotal_ < 1 ? 0 : ReachableRecords(),
            tableStream_->Size()};
}

std::pair<std::size_t, std::size_t> TDBF::FieldSpan(const TField& field) const {
    if (!fieldWidths_ || field.FieldNo() < 1) return {0, 0};
    const std::size_t i = std::size_t(field.FieldNo() - 1);
    if (i >= fieldWidths_->size()) return {0, 0};
    return {std::size_t(deletionFlagWidth_ + (*fieldOffsets_)[i]), std::size_t((*fieldWidths_)[i])};
}

const TFileStream& TDBF::File() const {
    CheckOpen();
    return *tableStream_;
}

TFetchResult TDBF::FetchRecord(TRecordBuffer buffer, TFetchMode mode, bool check) {
    if (recordTotal_ < 1) return FetchAtEnd;
    const std::int32_t reachable = ReachableRecords();
    for (;;) {
        switch (mode) {
        case FetchCurrent:
            if (currentIndex_ < 0 || currentIndex_ >= reachable) {
                if (check) throw EDBFError("GetRecord: Invalid record");
                return FetchFailed;
            }
            break;
        case FetchNext:
            if (currentIndex_ >= reachable - 1) return FetchAtEnd;
            ++currentIndex_;
            break;
        case FetchPrior:
            // From after the last record as the header counts them, the way back starts at
            // the last one the file holds.
            if (currentIndex_ > reachable) currentIndex_ = reachable;
            if (currentIndex_ <= 0) return FetchAtBegin;
            --currentIndex_;
            break;
        }
        ReadRecordAt(buffer, currentIndex_);
        CalculateFields(buffer);
        WriteBookmarkFlag(buffer, bfCurrent);
        unsigned char bookmark[kBookmarkBytes];
        rtl::StoreI32LE(bookmark, currentIndex_);
        WriteBookmark(buffer, bookmark);
        if (Accepted(buffer)) return FetchOk;
        if (mode == FetchCurrent) return FetchFailed;
    }
}

void TDBF::ReadRecordAt(TRecordBuffer buffer, std::int32_t index) {
    tableStream_->SetPosition(RecordPosition(index));
    std::size_t got = tableStream_->Read(buffer, std::size_t(recordLength_));
    // The bytes of a last record that the end of the file cuts short read as blanks, never as
    // the bytes of the record that the buffer held before.
    if (got < std::size_t(recordLength_))
        std::memset(buffer + got, ' ', std::size_t(recordLength_) - got);
}

void TDBF::WriteRecordAt(TRecordBuffer buffer, std::int32_t index) {
    tableStream_->SetPosition(RecordPosition(index));
    tableStream_->WriteBuffer(buffer, std::size_t(recordLength_));
}

void TDBF::WriteRecordAtEnd(TRecordBuffer buffer) { WriteRecordAt(buffer, recordTotal_); }

void TDBF::MoveBeforeFirst() { currentIndex_ = -1; }

void TDBF::MoveAfterLast() { currentIndex_ = recordTotal_; }

void TDBF::MoveToBookmark(const void* bookmark) {
    std::int32_t n = rtl::LoadI32LE(static_cast<const unsigned char*>(bookmark));
    if (n < 0 || n >= recordTotal_) throw EDBFError("Bookmark " + std::to_string(n) + " not found");
    currentIndex_ = n;
}

void TDBF::MoveToBufferRecord(TRecordBuffer buffer) { MoveToBookmark(buffer + bookmarkOffset_); }

int TDBF::TotalRecords() {
    CheckOpen();
    return recordTotal_;
}

int TDBF::RecordNumber() { return currentIndex_ < 0 ? 1 : currentIndex_ + 1; }

void TDBF::SetRecordNumber(int value) {
    if (value < 1 || value > recordTotal_) return;
    currentIndex_ = value - 1;
    Resync();
}

// ---------------------------------------------------------------- writing records

void TDBF::AppendRecord(TRecordBuffer buffer) {
    // A negative count in the header names no place behind the last record: its index lies
    // inside the descriptors, and the record would be lost besides.
    if (recordTotal_ < 0)
        throw EDBFError("Append: the header's record count " + std::to_string(recordTotal_) +
                        " is not a number of records");
    if (recordTotal_ == INT32_MAX)
        throw EDBFError("Append: the table holds the most records it can");
    MoveAfterLast();
    buffer[0] = kDBFPresentFlag;
    WriteRecordAtEnd(buffer);
    fileRecords_ = std::max(fileRecords_, recordTotal_ + 1);
    ++recordTotal_;
}

void TDBF::SaveActiveRecord() {
    CheckOpen();
    TRecordBuffer buffer = ActiveBuffer();
    if (!buffer) return;
    if (State() == TDataSetState::dsEdit)
        WriteRecordAt(buffer, currentIndex_);
    else
        AppendRecord(buffer);
}

void TDBF::AddActiveRecord(const void*, bool) {
    CheckOpen();
    if (TRecordBuffer buffer = ActiveBuffer()) AppendRecord(buffer);
}

void TDBF::MarkDeleted() {
    CheckOpen();
    TRecordBuffer buffer = ActiveBuffer();
    if (!buffer) return;
    buffer[0] = kDBFDeletedFlag;
    WriteRecordAt(buffer, currentIndex_);
    Resync();
}

void TDBF::ReportException(const Exception& error) { db::ShowDataSetMessage(error.ShownText()); }

// ---------------------------------------------------------------- field values

TFieldValue TDBF::FieldValueOf(const TField& field, std::string_view bytes) {
    CheckOpen();
    const auto [offset, width] = FieldSpan(field);
    if (bytes.size() != width)
        throw EDBFError("Field '" + field.FieldName() + "': " + std::to_string(bytes.size()) +
                        " bytes given for a field of " + std::to_string(width));
    static const unsigned char kNoBytes = ' ';
    bytesField_ = &field;
    bytesSource_ = width ? reinterpret_cast<const unsigned char*>(bytes.data()) : &kNoBytes;
    const rtl::TScopeExit restore([this] {
        bytesField_ = nullptr;
        bytesSource_ = nullptr;
    });
    return field.Value();
}

bool TDBF::ReadFieldValue(const TField& field, void* destination) {
    const bool given = &field == bytesField_;
    if ((!given && recordTotal_ <= 0) || field.FieldNo() < 1 || !destination) return false;
    TRecordBuffer buffer = ActiveBuffer();
    if ((!given && !buffer) || !fieldWidths_) return false;
    const std::size_t i = std::size_t(field.FieldNo() - 1);
    if (i >= fieldWidths_->size()) return false;
    const unsigned char* data =
        given ? bytesSource_ : buffer + deletionFlagWidth_ + (*fieldOffsets_)[i];
    const int width = (*fieldWidths_)[i];

    switch (field.DataType()) {
    case ftString: {
        const unsigned char* begin = data;
        const unsigned char* end = data + width;
        StoredTextRange(begin, end);
        auto* out = static_cast<char*>(destination);
        std::size_t length = std::size_t(end - begin);
        rtl::CharToOemBuff(reinterpret_cast<const char*>(begin), out, length);
        out[length] = '\0';
        return true;
    }
    case ftFloat: {
        const unsigned char* begin = data;
        const unsigned char* end = data + width;
        TrimRange(begin, end);
        if (begin == end) return false;
        const auto number = StoredNumber(
            std::string_view(reinterpret_cast<const char*>(begin), std::size_t(end - begin)));
        const double value = number.value_or(0.0);
        std::memcpy(destination, &value, sizeof value);
        return number.has_value();
    }
    case ftDate: {
        // A date descriptor narrower than 8 reads its own bytes only; the rest counts as blank.
        char stored[kDateWidth];
        std::memset(stored, ' ', kDateWidth);
        std::memcpy(stored, data, std::size_t(std::min(width, kDateWidth)));
        const unsigned char* begin = reinterpret_cast<const unsigned char*>(stored);
        const unsigned char* end = begin + kDateWidth;
        TrimRange(begin, end);
        if (begin == end) return false;
        if (std::memcmp(stored, "00000000", kDateWidth) == 0) return false;
        const auto date = StoredDate(std::string_view(stored, kDateWidth));
        // The date as the user would write it: the order the stored parts stand for, in the
        // locale's separator.
        const char sep = FormatSettings().DateSeparator;
        if (!date)
            throw EConvertError("'" + std::string(stored + 6, 2) + sep +
                                std::string(stored + 4, 2) + sep + std::string(stored, 4) +
                                "' is not a valid date");
        std::int32_t day = std::int32_t(std::trunc(*date)) + kDateDelta;
        std::memcpy(destination, &day, sizeof day);
        return true;
    }
    case ftBoolean: {
        // A descriptor of width 0 owns no byte: the one at its offset belongs to the next
        // field, or to the buffer's bookmark after the last.
        if (width < 1) return false;
        const auto logical = StoredLogical(data[0]);
        if (!logical) return false;
        const std::int16_t flag = *logical ? 1 : 0;
        std::memcpy(destination, &flag, sizeof flag);
        return true;
    }
    default: db::ShowDataSetMessage("very bad error in get field data"); return false;
    }
}

void TDBF::WriteFieldValue(TField& field, const void* source) {
    if (field.FieldNo() < 1 || !source) return;
    TRecordBuffer buffer = ActiveBuffer();
    if (!buffer || !fieldWidths_) return;
    const std::size_t i = std::size_t(field.FieldNo() - 1);
    if (i >= fieldWidths_->size()) return;
    unsigned char* data = buffer + deletionFlagWidth_ + (*fieldOffsets_)[i];
    const int width = (*fieldWidths_)[i];

    auto tooWide = [&](const std::string& text) {
        return EDBFError("Field '" + field.FieldName() + "': " + text + " does not fit in " +
                         std::to_string(width) + " characters");
    };

    switch (field.DataType()) {
    case ftString: {
        auto text = static_cast<const char*>(source);
        std::string padded(std::size_t(width), ' ');
        std::size_t length = 0;
        while (length < padded.size() && text[length] != '\0') ++length;
        std::memcpy(padded.data(), text, length);
        rtl::OemToCharBuff(padded.data(), reinterpret_cast<char*>(data), padded.size());
        break;
    }
    case ftFloat: {
        double number;
        std::memcpy(&number, source, sizeof number);
        if (!std::isfinite(number))
            throw EDBFError("Field '" + field.FieldName() + "': only finite numbers can be stored");
        std::string text = rtl::FormatFixed(number, (*fieldDecimals_)[i]);
        const char separator = FormatSettings().DecimalSeparator;
        if (separator != '.') std::replace(text.begin(), text.end(), separator, '.');
        // Cutting the text would store a different number; refuse instead.
        if (text.size() > std::size_t(width)) throw tooWide(text);
        std::string field_text(std::size_t(width) - text.size(), ' ');
        field_text += text;
        std::memcpy(data, field_text.data(), field_text.size());
        break;
    }
    case ftDate: {
        std::int32_t day;
        std::memcpy(&day, source, sizeof day);
        // Outside the years 1 to 9999 the date has no eight-digit form; storing one would
        // turn it into "00000000", which reads back as no date at all.
        int year, month, dayOfMonth;
        rtl::DecodeDate(TDateTime(std::int64_t(day) - kDateDelta), year, month, dayOfMonth);
        if (year == 0)
            throw EDBFError("Field '" + field.FieldName() + "': day number " + std::to_string(day) +
                            " is no date of the years 1 to 9999");
        std::string text = rtl::FormatYYYYMMDD(TDateTime(day - kDateDelta));
        if (text.size() > std::size_t(width)) throw tooWide(text);
        std::memcpy(data, text.data(), text.size());
        break;
    }
    case ftBoolean: {
        const std::string text(1, *static_cast<const unsigned char*>(source) != 0 ? 'T' : 'F');
        // Width 0: the byte at the field's offset is the next field's.
        if (width < 1) throw tooWide(text);
        data[0] = static_cast<unsigned char>(text[0]);
        break;
    }
    default: db::ShowDataSetMessage("very bad error in setfield data"); break;
    }
    FieldChanged(field);
}
