#pragma once
// Whether a field holding given bytes has one value text (its value's ToText, "" for none),
// told from the bytes where that is cheaper than making the text: a walk over a column of many
// distinct values then costs a look at each row's bytes, not a conversion. A text field is
// decided on its bytes where the code pages convert byte by byte; a number is told apart
// where its digits alone show that it cannot be the text's number; a date by its day where
// the short date format writes every date differently. Everything else is left to the
// conversion, which the answer never contradicts.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

class TDBF;
class TField;

class TFieldMatch {
public:
    // For `field` of the open `table`, and the text to match; reads the locale now.
    TFieldMatch(const TDBF& table, const TField& field, std::string text);

    // True or false where the bytes (as many as the field is wide) decide; nothing where only
    // the text that TDBF::FieldValueOf gives can tell.
    std::optional<bool> Decide(std::string_view bytes) const;

    // What Decide gives, for a block of fields.
    enum TDecision : unsigned char { kNo = 0, kYes = 1, kUndecided = 2 };
    // Decide for `count` fields, the first at `first` and each next `stride` bytes further,
    // into `decisions`.
    void DecideRows(const unsigned char* first, std::size_t count, std::size_t stride,
                    TDecision* decisions) const;

private:
    enum class TWay { Convert, TextBytes, Number, Date };
    std::optional<bool> DecideText(const unsigned char* begin, const unsigned char* end) const;
    // Of a field whose bytes first differ from stored_ at `at` (the width where they do not).
    TDecision DecideTextFast(const unsigned char* bytes, std::size_t at) const;
    const unsigned char* Stored() const {
        return reinterpret_cast<const unsigned char*>(stored_.data());
    }
    std::optional<bool> DecideNumber(const unsigned char* begin, const unsigned char* end) const;
    std::optional<bool> DecideDate(const unsigned char* begin) const;

    TWay way_ = TWay::Convert;
    std::size_t width_ = 0;
    std::string text_;
    const unsigned char* oem_ = nullptr;  // the byte-by-byte conversion of text fields
    // Bytes of the field's width whose text is the text, blanks after it, where the text has
    // such bytes; empty otherwise. A field holding them is the text without a look further.
    std::string stored_;
    std::string padded_;      // the text, NULs after it to the field's width
    long double number_ = 0;  // the text's number, for a number field
    double day_ = 0;          // the one day whose text it is, for a date field
};
