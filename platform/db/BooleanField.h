#pragma once
// Logical column. Value area: a 16-bit value, 0 for false and 1 for true.
#include "platform/db/Field.h"

class TBooleanField : public TField {
public:
    TBooleanField(TDataSet& dataSet, const TFieldDef& def) : TField(dataSet, def) {}
    TFieldValue Value() const override;

protected:
    bool ToValueArea(const TFieldValue& value, std::string& area) const override;
};
