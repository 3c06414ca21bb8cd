#pragma once
// Text column. Value area: Size() characters ended by a NUL byte.
#include "platform/db/Field.h"

class TStringField : public TField {
public:
    TStringField(TDataSet& dataSet, const TFieldDef& def) : TField(dataSet, def) {}
    TFieldValue Value() const override;

protected:
    bool ToValueArea(const TFieldValue& value, std::string& area) const override;
};
