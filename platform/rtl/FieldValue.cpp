/*
 * Turns a field value into text by its kind; numbers and dates are both read as doubles but
 * formatted by separate functions.
 */
#include "platform/rtl/FieldValue.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/NumberText.h"

std::string TFieldValue::ToText() const {
    switch (kind_) {
    case Kind::Text: return AsText();
    case Kind::Number: return rtl::FloatToStr(AsNumber());
    case Kind::Date: return rtl::DateToStr(AsNumber());
    case Kind::Logical: return AsLogical() ? "True" : "False";
    case Kind::Null: break;
    }
    throw EVariantError();
}
