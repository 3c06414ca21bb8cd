#pragma once
// Date column. Value area: a signed 32-bit day number (1 January 0001 is day 1); the value it
// gives is a date-time, day number - kDateDelta.
#include <cstdint>

#include "platform/db/Field.h"

constexpr std::int32_t kDateDelta = 693594;  // day number of 30 December 1899

class TDateField : public TField {
public:
    TDateField(TDataSet& dataSet, const TFieldDef& def) : TField(dataSet, def) {}
    TFieldValue Value() const override;

protected:
    bool ToValueArea(const TFieldValue& value, std::string& area) const override;
};
