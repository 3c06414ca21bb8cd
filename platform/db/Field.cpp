/*
 * Carries column values between the dataset's current record and TFieldValue. Reading runs from
 * Value() through GetData, where the dataset fills a raw value area laid out for the field's kind;
 * a false result there becomes a null value. Writing runs the other way: SetValue lets ToValueArea
 * build the area in a string that serves as plain byte storage, then hands it to the dataset.
 * Conversion comes first, so one that throws leaves the dataset uncalled.
 */
#include "platform/db/Field.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "platform/db/DataSet.h"
#include "platform/rtl/NumberText.h"

TField::TField(TDataSet& dataSet, const TFieldDef& def)
    : dataSet_(dataSet),
      fieldName_(def.Name()),
      dataType_(def.DataType()),
      fieldNo_(def.FieldNo()),
      size_(def.Size()) {}

bool TField::GetData(void* destination) const { return dataSet_.GetFieldData(*this, destination); }

void TField::SetData(const void* source) { dataSet_.SetFieldData(*this, source); }

std::string TField::AsString() const {
    TFieldValue v = Value();
    return v.IsNull() ? std::string() : v.ToText();
}

void TField::SetValue(const TFieldValue& value) {
    std::string area;
    if (ToValueArea(value, area))
        SetData(area.data());
    else
        SetData(nullptr);
}

// ---- text ----

TFieldValue TStringField::Value() const {
    // Walks read a text field per record; most fit the stack buffer and cost no allocation.
    char local[256];
    std::string large;
    char* area = local;
    // The extra byte holds the closing NUL: size 255 still fits the stack buffer, size 256 moves
    // to the heap string.
    if (std::size_t(Size()) + 1 > sizeof local) {
        large.assign(std::size_t(Size()) + 1, '\0');
        area = large.data();
    }
    area[0] = '\0';
    if (!GetData(area)) return {};
    // The search is bounded by Size(), so text filling all its characters is taken whole, while
    // "ab" in a field of size 5 ends at its NUL.
    return TFieldValue::Text(std::string(area, std::find(area, area + Size(), '\0')));
}

bool TStringField::ToValueArea(const TFieldValue& value, std::string& area) const {
    if (value.IsNull()) return false;
    area = value.ToText();
    area.push_back('\0');
    return true;
}

// ---- number ----

TFieldValue TFloatField::Value() const {
    double number = 0.0;
    if (!GetData(&number)) return {};
    return TFieldValue::Number(number);
}

std::string TFloatField::DisplayText() const {
    TFieldValue v = Value();
    if (v.IsNull()) return {};
    if (displayFormat_.empty()) return rtl::FloatToStr(v.AsNumber());
    return rtl::FormatFloatPattern(displayFormat_, v.AsNumber());
}

bool TFloatField::ToValueArea(const TFieldValue& value, std::string& area) const {
    double number = 0.0;
    switch (value.GetKind()) {
    case TFieldValue::Kind::Null: return false;
    case TFieldValue::Kind::Number:
    case TFieldValue::Kind::Date: number = value.AsNumber(); break;
    case TFieldValue::Kind::Text:
        if (!rtl::TryStrToFloat(value.AsText(), number))
            throw EConvertError("'" + value.AsText() + "' is not a valid floating point value");
        break;
    case TFieldValue::Kind::Logical: throw EVariantError();
    }
    area.assign(sizeof number, '\0');
    std::memcpy(area.data(), &number, sizeof number);
    return true;
}

// ---- date ----

TFieldValue TDateField::Value() const {
    std::int32_t day = 0;
    if (!GetData(&day)) return {};
    // Day 693594 gives 0, which is 30 December 1899; day 693595 gives 1.
    return TFieldValue::Date(TDateTime(day - kDateDelta));
}

bool TDateField::ToValueArea(const TFieldValue& value, std::string& area) const {
    TDateTime date = 0;
    switch (value.GetKind()) {
    case TFieldValue::Kind::Null: return false;
    case TFieldValue::Kind::Number:
    case TFieldValue::Kind::Date: date = value.AsNumber(); break;
    case TFieldValue::Kind::Text: date = rtl::StrToDate(value.AsText()); break;
    case TFieldValue::Kind::Logical: throw EVariantError();
    }
    // Truncation drops the time of day, toward zero: 1.75 becomes 1 and is stored as 693595, -1.25
    // becomes -1 and is stored as 693593.
    double days = std::trunc(date) + kDateDelta;
    // Negating the range test also refuses NaN, for which both comparisons are false. It must
    // precede the cast, which is undefined for a double that does not fit.
    if (!(days >= INT32_MIN && days <= INT32_MAX)) throw EVariantError();
    std::int32_t day = std::int32_t(days);
    area.assign(sizeof day, '\0');
    std::memcpy(area.data(), &day, sizeof day);
    return true;
}

// ---- logical ----

TFieldValue TBooleanField::Value() const {
    std::int16_t flag = 0;
    if (!GetData(&flag)) return {};
    return TFieldValue::Logical(flag != 0);
}

bool TBooleanField::ToValueArea(const TFieldValue& value, std::string& area) const {
    if (value.IsNull()) return false;
    // No conversion from text or numbers is tried here, unlike in the number and date fields.
    if (value.GetKind() != TFieldValue::Kind::Logical) throw EVariantError();
    std::int16_t flag = value.AsLogical() ? 1 : 0;
    area.assign(sizeof flag, '\0');
    std::memcpy(area.data(), &flag, sizeof flag);
    return true;
}
