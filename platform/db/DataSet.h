#pragma once
// The dataset framework: a cursor over the records of a table component with the states
// browse, edit and insert, record buffers, bookmarks, field objects and notification events.
// A table component derives from TDataSet and supplies the protected operations below; the
// framework calls them in fixed paths (open, close, First, Next, Prior, Last, edit and post,
// insert or append and post, delete, resynchronise).
//
// With no views attached the framework keeps two record buffers: the current one, which the
// fields read and write, and a spare one that fetches land in, so that a failed fetch leaves
// the current record as it was.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/db/Field.h"
#include "platform/db/FieldDef.h"
#include "platform/rtl/Exceptions.h"

enum class TDataSetState { dsInactive, dsBrowse, dsEdit, dsInsert };
enum class TDataAction { daFail, daAbort, daRetry };

class TDataSet;
using TDataSetNotifyEvent = std::function<void(TDataSet&)>;
using TDataSetErrorEvent = std::function<void(TDataSet&, EDatabaseError&, TDataAction&)>;

using TRecordBuffer = unsigned char*;
using TBookmark = std::vector<unsigned char>;  // empty when there is no record

enum TFetchMode { FetchCurrent = 0, FetchNext = 1, FetchPrior = 2 };
enum TFetchResult { FetchOk = 0, FetchAtBegin = 1, FetchAtEnd = 2, FetchFailed = 3 };

// Bookmark flag of a record buffer.
enum TBookmarkFlag : unsigned char {
    bfCurrent = 0,   // holds a record read from the table
    bfBOF = 1,       // stands for the position before the first record
    bfEOF = 2,       // stands for the position after the last record
    bfInserted = 3,  // holds a new record not stored yet
};

class TDataSet {
public:
    TDataSet();
    virtual ~TDataSet();
    TDataSet(const TDataSet&) = delete;
    TDataSet& operator=(const TDataSet&) = delete;

    bool Active() const { return state_ != TDataSetState::dsInactive; }
    void SetActive(bool value);
    void Open() { SetActive(true); }
    void Close() { SetActive(false); }
    TDataSetState State() const { return state_; }

    void First() { MoveToEnd(true); }
    void Next() { Step(true); }
    void Prior() { Step(false); }
    void Last() { MoveToEnd(false); }
    bool Eof() const { return eof_; }
    bool Bof() const { return bof_; }
    bool IsEmpty() const { return !HasRecord(); }

    int RecNo();  // 1-based number of the current record in the table
    void SetRecNo(int value);
    int RecordCount();  // every record of the table, also those the cursor passes over

    void Edit();
    void Append();
    void Insert();
    void Post();
    void Cancel();
    void Delete();
    bool Modified() const { return modified_; }

    TBookmark GetBookmark();
    void GotoBookmark(const TBookmark& bookmark);

    const std::string& Filter() const { return filter_; }
    void SetFilter(std::string value) { filter_ = std::move(value); }
    bool Filtered() const { return filtered_; }
    void SetFiltered(bool value) { filtered_ = value; }

    const TFieldDefs& FieldDefs() const { return fieldDefs_; }
    int FieldCount() const { return int(fields_.size()); }
    TField& Fields(int i) const { return *fields_.at(std::size_t(i)); }
    // Raises EDatabaseError "Field 'x' not found"; names ignore letter case.
    TField& FieldByName(const std::string& name) const;
    TField* FindField(const std::string& name) const;

    // Events, fired at the steps their names say.
#define ORV_DATASET_EVENT(Type, Name)                              \
    const Type& Name() const { return Name##_; }                   \
    void Set##Name(Type handler) { Name##_ = std::move(handler); } \
                                                                   \
private:                                                           \
    Type Name##_;                                                  \
                                                                   \
public:
    ORV_DATASET_EVENT(TDataSetNotifyEvent, BeforeOpen)
    ORV_DATASET_EVENT(TDataSetNotifyEvent, AfterOpen)
    ORV_DATASET_EVENT(TDataSetNotifyEvent, BeforeClose)
    ORV_DATASET_EVENT(TDataSetNotifyEvent, AfterClose)
    ORV_DATASET_EVENT(TDataSetNotifyEvent, BeforeInsert)
    ORV_DATASET_EVENT(TDataSetNotifyEvent, AfterInsert)
    ORV_DATASET_EVENT(TDataSetNotifyEvent, BeforeEdit)
    ORV_DATASET_EVENT(TDataSetNotifyEvent, AfterEdit)
    ORV_DATASET_EVENT(TDataSetNotifyEvent, BeforePost)
    ORV_DATASET_EVENT(TDataSetNotifyEvent, AfterPost)
    ORV_DATASET_EVENT(TDataSetNotifyEvent, BeforeCancel)
    ORV_DATASET_EVENT(TDataSetNotifyEvent, AfterCancel)
    ORV_DATASET_EVENT(TDataSetNotifyEvent, BeforeDelete)
    ORV_DATASET_EVENT(TDataSetNotifyEvent, AfterDelete)
    ORV_DATASET_EVENT(TDataSetNotifyEvent, BeforeScroll)
    ORV_DATASET_EVENT(TDataSetNotifyEvent, AfterScroll)
    ORV_DATASET_EVENT(TDataSetNotifyEvent, OnCalcFields)
    ORV_DATASET_EVENT(TDataSetErrorEvent, OnDeleteError)
    ORV_DATASET_EVENT(TDataSetErrorEvent, OnEditError)
    ORV_DATASET_EVENT(TDataSetNotifyEvent, OnNewRecord)
    ORV_DATASET_EVENT(TDataSetErrorEvent, OnPostError)
#undef ORV_DATASET_EVENT

protected:
    // ---- The operations a table component supplies. ----
    virtual int TotalRecords() = 0;
    virtual int RecordNumber() = 0;
    virtual void SetRecordNumber(int value) = 0;
    virtual TRecordBuffer NewRecordBuffer() = 0;
    virtual void DisposeRecordBuffer(TRecordBuffer& buffer) = 0;
    virtual void ReadBookmark(TRecordBuffer buffer, void* destination) = 0;
    virtual TBookmarkFlag ReadBookmarkFlag(TRecordBuffer buffer) = 0;
    virtual TFetchResult FetchRecord(TRecordBuffer buffer, TFetchMode mode, bool check) = 0;
    virtual std::uint16_t RecordDataSize() = 0;
    virtual void AddActiveRecord(const void* record, bool append) = 0;
    virtual void CloseTable() = 0;
    virtual void MarkDeleted() = 0;
    virtual void MoveBeforeFirst() = 0;
    virtual void MoveToBookmark(const void* bookmark) = 0;
    virtual void ReportException(const Exception& error) = 0;
    virtual void ReadFieldDescriptors() = 0;
    virtual void BlankRecord(TRecordBuffer buffer) = 0;
    virtual void MoveAfterLast() = 0;
    virtual void OpenTable() = 0;
    virtual void SaveActiveRecord() = 0;
    virtual void MoveToBufferRecord(TRecordBuffer buffer) = 0;
    virtual bool TableIsOpen() = 0;
    virtual void WriteBookmarkFlag(TRecordBuffer buffer, TBookmarkFlag flag) = 0;
    virtual void WriteBookmark(TRecordBuffer buffer, const void* bookmark) = 0;
    virtual void WriteFieldValue(TField& field, const void* source) = 0;
    virtual bool ReadFieldValue(const TField& field, void* destination) = 0;

    // ---- Services of the framework for table components. ----
    TFieldDefs& MutableFieldDefs() { return fieldDefs_; }
    // Creates one field object per definition; EDatabaseError "Field '%s' is of an unknown
    // type" for ftUnknown (no field objects remain then).
    void CreateFields();
    void DestroyFields();
    bool DefaultFields() const { return defaultFields_; }
    void SetBookmarkSize(int size) { bookmarkSize_ = size; }
    int BookmarkSize() const { return bookmarkSize_; }
    // The buffer of the record the cursor shows; nullptr when there is none.
    TRecordBuffer ActiveBuffer() const;
    // Fetch again around the cursor's position: current, else next, else prior.
    void Resync();
    // A field's value changed in the current buffer.
    void FieldChanged(TField& field);
    // Calculated fields of a freshly fetched buffer; none exist in this framework's users.
    void CalculateFields(TRecordBuffer buffer) {}
    // Raises "Cannot perform this operation on a closed dataset".
    [[noreturn]] static void DatabaseErrorClosed();
    // A table component's destructor calls this: closes without events, swallows failures
    // (a destructor cannot report them).
    void DestroyClose() noexcept;

private:
    friend class TField;
    bool GetFieldData(const TField& field, void* destination);
    void SetFieldData(TField& field, const void* source);

    bool HasRecord() const { return state_ != TDataSetState::dsInactive && recordCount_ > 0; }
    void CheckActive() const;
    void CheckBrowseMode();
    void DoOpen();
    void MoveToEnd(bool first);
    void Step(bool forward);
    void DoClose(bool fireEvents);
    void FreeBuffers() noexcept;
    bool FetchInto(TFetchMode mode, bool check);
    void UpdateCursorPos();
    void BeginInsertAppend();
    void Fire(const TDataSetNotifyEvent& event) {
        if (event) event(*this);
    }
    template <class Body>
    void WithErrorEvent(const TDataSetErrorEvent& event, Body body);

    TDataSetState state_ = TDataSetState::dsInactive;
    TFieldDefs fieldDefs_;
    std::vector<std::unique_ptr<TField>> fields_;
    bool defaultFields_ = false;
    TRecordBuffer current_ = nullptr;
    TRecordBuffer spare_ = nullptr;
    int recordCount_ = 0;           // 1 when the current buffer holds a record, else 0
    bool cursorOnCurrent_ = false;  // the table's cursor stands on the current buffer's record
    bool bof_ = true;
    bool eof_ = true;
    bool modified_ = false;
    bool insertHadRecord_ = false;
    int bookmarkSize_ = 0;
    std::string filter_;
    bool filtered_ = false;
};
