#pragma once
// Number column. Value area: one IEEE 754 double.
#include "platform/db/Field.h"

class TFloatField : public TField {
public:
    TFloatField(TDataSet& dataSet, const TFieldDef& def) : TField(dataSet, def) {}
    TFieldValue Value() const override;
    std::string DisplayText() const override;

    // A pattern such as "0.00"; empty means the general number format.
    const std::string& DisplayFormat() const { return displayFormat_; }
    void SetDisplayFormat(std::string format) { displayFormat_ = std::move(format); }

protected:
    bool ToValueArea(const TFieldValue& value, std::string& area) const override;

private:
    std::string displayFormat_;
};
