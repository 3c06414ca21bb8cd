#pragma once
// TDBF: a dBASE table as a component of the dataset framework. Records are kept as the bytes
// the file holds; field values are converted on every read and write. Opening reads the
// header and the field descriptors; closing writes the header back only when records were
// appended, so a table that was only read stays byte-for-byte unchanged.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "dbf/DBFFile.h"
#include "platform/db/DataSet.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FieldValue.h"
#include "platform/rtl/FileStream.h"

class EDBFError : public Exception {
    using Exception::Exception;
};

class TDBF : public TDataSet {
public:
    TDBF();
    ~TDBF() override;

    const std::string& TableName() const { return tableName_; }
    void SetTableName(std::string value) { tableName_ = std::move(value); }
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool value) { readOnly_ = value; }
    // With ReadOnly: other programs may go on writing the file while it is open, rather than
    // being kept from it. A table opened for reading only writes nothing back at close.
    bool ShareWrite() const { return shareWrite_; }
    void SetShareWrite(bool value) { shareWrite_ = value; }

    // With IncludeDeleted set, fetches take deleted records like present ones, so that a walk
    // from First to the end visits every record of the file in file order and record n of the
    // walk is record n of the file, as a shapefile pairs its shapes with its rows. Takes effect
    // at the next fetch, like Filtered. CurrentRecordDeleted tells whether the record the
    // cursor shows is marked deleted (false when none is shown).
    bool IncludeDeleted() const { return includeDeleted_; }
    void SetIncludeDeleted(bool value) { includeDeleted_ = value; }
    bool CurrentRecordDeleted() const;

    // The bytes that the field holds in the record the cursor shows, as the file stores them;
    // empty when no record is shown. A field's value is a function of these bytes alone (and
    // of the locale), so a walk may keep what it made of bytes met before.
    std::string_view FieldBytes(const TField& field) const;

    // The records as the open file holds them, for a walk that decides by a field's bytes
    // without moving the cursor: record i of the file (from 0, deleted or not, its first byte
    // the deletion flag) lies at DataStart + i * RecordLength, and Records are those that a
    // walk with IncludeDeleted visits, the last perhaps cut short by the end of the file.
    struct TRecordLayout {
        std::int64_t DataStart = 0;
        std::int32_t RecordLength = 0;
        std::int32_t Records = 0;
        std::int64_t FileSize = 0;
    };
    TRecordLayout RecordLayout() const;
    // Where the field's bytes lie in a record, and how many there are; {0, 0} for a field
    // that is not one of this table's.
    std::pair<std::size_t, std::size_t> FieldSpan(const TField& field) const;
    // The open file, to read the records from (TFileStream::ReadAt).
    const TFileStream& File() const;
    // The value that `field` gives in a record holding `bytes` in its place (as many as
    // FieldSpan says): the same conversion as the field's Value() on the cursor's record,
    // raising where it raises, without moving the cursor.
    TFieldValue FieldValueOf(const TField& field, std::string_view bytes);

protected:
    int TotalRecords() override;
    int RecordNumber() override;
    void SetRecordNumber(int value) override;
    TRecordBuffer NewRecordBuffer() override;
    void DisposeRecordBuffer(TRecordBuffer& buffer) override;
    void ReadBookmark(TRecordBuffer buffer, void* destination) override;
    TBookmarkFlag ReadBookmarkFlag(TRecordBuffer buffer) override;
    TFetchResult FetchRecord(TRecordBuffer buffer, TFetchMode mode, bool check) override;
    std::uint16_t RecordDataSize() override;
    void AddActiveRecord(const void* record, bool append) override;
    void CloseTable() override;
    void MarkDeleted() override;
    void MoveBeforeFirst() override;
    void MoveToBookmark(const void* bookmark) override;
    void ReportException(const Exception& error) override;
    void ReadFieldDescriptors() override;
    void BlankRecord(TRecordBuffer buffer) override;
    void MoveAfterLast() override;
    void OpenTable() override;
    void SaveActiveRecord() override;
    void MoveToBufferRecord(TRecordBuffer buffer) override;
    bool TableIsOpen() override;
    void WriteBookmarkFlag(TRecordBuffer buffer, TBookmarkFlag flag) override;
    void WriteBookmark(TRecordBuffer buffer, const void* bookmark) override;
    void WriteFieldValue(TField& field, const void* source) override;
    bool ReadFieldValue(const TField& field, void* destination) override;

    // The layout as the open table computed it; for diagnostics and tests.
    std::int32_t RecordLength() const { return recordLength_; }
    std::int32_t DataStart() const { return dataStart_; }
    std::int32_t RecordTotal() const { return recordTotal_; }
    std::int32_t CurrentIndex() const { return currentIndex_; }
    const TDBFHeader& Header() const { return header_; }

private:
    void ReadRecordAt(TRecordBuffer buffer, std::int32_t index);
    void WriteRecordAt(TRecordBuffer buffer, std::int32_t index);
    void WriteRecordAtEnd(TRecordBuffer buffer);
    bool RecordMatchesFilter(TRecordBuffer buffer);
    bool Accepted(TRecordBuffer buffer);
    void WriteHeader();
    void AppendRecord(TRecordBuffer buffer);
    void CheckOpen() const;
    std::int64_t RecordPosition(std::int32_t index) const;
    // The records a fetch may visit: those the header counts and the file holds.
    std::int32_t ReachableRecords() const;
    void SetDisplayFormats();

    std::unique_ptr<TFileStream> tableStream_;
    std::string tableName_;
    TDBFHeader header_;
    std::int32_t deletionFlagWidth_ = 0;
    std::int32_t recordTotal_ = 0;
    std::int32_t recordLength_ = 0;
    std::int32_t bufferSize_ = 0;
    std::int32_t bookmarkOffset_ = 0;
    std::int32_t currentIndex_ = 0;
    bool cursorOpen_ = false;
    // Exist only while the table is open; entry i belongs to field definition i.
    std::unique_ptr<std::vector<int>> fieldWidths_;
    std::unique_ptr<std::vector<int>> fieldDecimals_;
    std::unique_ptr<std::vector<int>> fieldOffsets_;
    bool readOnly_ = false;
    bool shareWrite_ = false;
    std::int32_t dataStart_ = 0;
    bool includeDeleted_ = false;
    std::int32_t fileRecords_ = 0;  // records the file holds, the last one perhaps cut short
    // While FieldValueOf converts: the field and the bytes it reads in place of the record's.
    const TField* bytesField_ = nullptr;
    const unsigned char* bytesSource_ = nullptr;
};
