#pragma once
// A field object: one column of a dataset, read and written through the dataset's current
// record buffer. The four kinds below it give the column's value in their own value area.
#include <string>

#include "platform/db/FieldType.h"
#include "platform/rtl/FieldValue.h"

class TDataSet;
class TFieldDef;

class TField {
public:
    virtual ~TField() = default;
    TField(const TField&) = delete;
    TField& operator=(const TField&) = delete;

    const std::string& FieldName() const { return fieldName_; }
    TFieldType DataType() const { return dataType_; }
    int FieldNo() const { return fieldNo_; }
    int Size() const { return size_; }
    TDataSet& DataSet() const { return dataSet_; }

    // The value of the field in the current record; null when the read yields no value.
    virtual TFieldValue Value() const = 0;
    bool IsNull() const { return Value().IsNull(); }
    // The value as text under the locale; empty for null.
    std::string AsString() const;
    // Text as a display would show it; number fields follow their DisplayFormat.
    virtual std::string DisplayText() const { return AsString(); }
    // Stores the value into the current record; a null value clears nothing and stores
    // nothing. Raises EDatabaseError unless the dataset is editing or inserting, and
    // EVariantError when the value cannot become this field's kind.
    void SetValue(const TFieldValue& value);

protected:
    TField(TDataSet& dataSet, const TFieldDef& def);
    // Reads the field's value area from the dataset; false when it holds no value.
    bool GetData(void* destination) const;
    // Hands the value area (nullptr for no value) to the dataset.
    void SetData(const void* source);
    // Converts a value into this kind's value area; false for null.
    virtual bool ToValueArea(const TFieldValue& value, std::string& area) const = 0;

private:
    TDataSet& dataSet_;
    std::string fieldName_;
    TFieldType dataType_;
    int fieldNo_;
    int size_;
};

#include "platform/db/BooleanField.h"
#include "platform/db/DateField.h"
#include "platform/db/FloatField.h"
#include "platform/db/StringField.h"
