#pragma once
// The variant-like value of one table field: no value (null), text, number, date or logical.
#include <string>
#include <variant>

#include "platform/rtl/DateTime.h"

class TFieldValue {
public:
    enum class Kind { Null, Text, Number, Date, Logical };

    TFieldValue() = default;  // null
    static TFieldValue Text(std::string text) { return TFieldValue(std::move(text)); }
    static TFieldValue Number(double value) { return TFieldValue(Kind::Number, value); }
    static TFieldValue Date(TDateTime value) { return TFieldValue(Kind::Date, value); }
    static TFieldValue Logical(bool value) { return TFieldValue(value); }

    Kind GetKind() const { return kind_; }
    bool IsNull() const { return kind_ == Kind::Null; }

    // The text form under the locale: text as it is, numbers by FloatToStr, dates by
    // DateToStr, logical values as "True" or "False". Null raises EVariantError.
    std::string ToText() const;

    const std::string& AsText() const { return std::get<std::string>(data_); }
    double AsNumber() const { return std::get<double>(data_); }  // numbers and dates
    bool AsLogical() const { return std::get<bool>(data_); }

    friend bool operator==(const TFieldValue&, const TFieldValue&) = default;

private:
    explicit TFieldValue(std::string text) : kind_(Kind::Text), data_(std::move(text)) {}
    TFieldValue(Kind kind, double value) : kind_(kind), data_(value) {}
    explicit TFieldValue(bool value) : kind_(Kind::Logical), data_(value) {}

    Kind kind_ = Kind::Null;
    std::variant<std::monostate, std::string, double, bool> data_;
};
