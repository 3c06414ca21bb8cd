#include "dbf/FieldMatch.h"

#include <algorithm>
#include <bit>
#include <cctype>
#include <cmath>
#include <cstring>
#include <cstdint>

#include "dbf/DBF.h"
#include "dbf/DBFText.h"
#include "platform/db/Field.h"
#include "platform/rtl/CodePage.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/NumberText.h"

namespace {

// A number's text has 15 significant digits, so a value whose text it is lies within a few
// parts in 10^15 of the number the text reads as; far wider than that, and no rounding of the
// stored digits can bring them there.
constexpr long double kNumberSlack = 1e-12L;
// Digits a 64-bit integer holds whatever they are, and powers of ten a long double holds.
constexpr int kExactDigits = 19;
constexpr int kExactPowers = 27;

constexpr std::size_t kDateWidth = 8;  // "yyyymmdd"

// Whether the short date format writes no two dates alike: a day, a month and a year of four
// digits, and each part of one or two digits followed by a character that is no digit, so that
// the text gives the parts back. Formats that drop a part or the century, or run a part of
// either width into the next, are left to the conversion.
bool FormatTellsEveryDate(const std::string& format) {
    bool day = false, month = false, year = false;
    for (std::size_t i = 0; i < format.size();) {
        const char lower = char(std::tolower(static_cast<unsigned char>(format[i])));
        if (format[i] == '"' || format[i] == '\'') return false;  // quoted text: not judged here
        if (lower != 'd' && lower != 'm' && lower != 'y') {
            ++i;
            continue;
        }
        std::size_t run = 1;
        while (i + run < format.size() &&
               std::tolower(static_cast<unsigned char>(format[i + run])) == lower)
            ++run;
        i += run;
        if (lower == 'y') {
            if (run <= 2) return false;
            year = true;
            continue;
        }
        (lower == 'd' ? day : month) = true;
        if (run >= 2) continue;
        if (i == format.size()) continue;
        const char next = format[i] == '/' ? FormatSettings().DateSeparator : format[i];
        const char nextLower = char(std::tolower(static_cast<unsigned char>(format[i])));
        if ((next >= '0' && next <= '9') || nextLower == 'd' || nextLower == 'm' ||
            nextLower == 'y' || format[i] == '"' || format[i] == '\'')
            return false;
    }
    const char separator = FormatSettings().DateSeparator;
    if (format.find('/') != std::string::npos && separator >= '0' && separator <= '9') return false;
    return day && month && year;
}

std::uint64_t Word(const unsigned char* bytes) {
    std::uint64_t word;
    std::memcpy(&word, bytes, sizeof word);
    return word;
}

// The first byte at which two words differ, of their exclusive or `x`; 8 where they do not.
std::size_t FirstDifferentByte(std::uint64_t x) {
    if constexpr (std::endian::native == std::endian::little)
        return std::size_t(std::countr_zero(x)) / 8;
    else
        return std::size_t(std::countl_zero(x)) / 8;
}

// Where `a` and `b`, `width` bytes each, first differ; `width` where they do not.
std::size_t Mismatch(const unsigned char* a, const unsigned char* b, std::size_t width) {
    if (width < 8) {
        std::size_t i = 0;
        while (i < width && a[i] == b[i]) ++i;
        return i;
    }
    std::size_t i = 0;
    for (; i + 8 <= width; i += 8)
        if (Word(a + i) != Word(b + i)) return i + FirstDifferentByte(Word(a + i) ^ Word(b + i));
    if (i == width) return width;
    // The last word overlaps bytes found equal, so its first difference lies at i or later.
    const std::size_t last = width - 8;
    if (Word(a + last) == Word(b + last)) return width;
    return last + FirstDifferentByte(Word(a + last) ^ Word(b + last));
}

}  // namespace

TFieldMatch::TFieldMatch(const TDBF& table, const TField& field, std::string text)
    : width_(table.FieldSpan(field).second), text_(std::move(text)) {
    if (&field.DataSet() != &table) return;
    switch (field.DataType()) {
    case ftString:
        oem_ = rtl::AnsiToOemBytes();
        if (!oem_) break;
        way_ = TWay::TextBytes;
        if (text_.size() <= width_) {
            // One byte for each character, none that ends the text or is trimmed off its ends.
            stored_.assign(width_, ' ');
            padded_ = text_;
            padded_.resize(width_, '\0');
            for (std::size_t i = 0; i < text_.size() && !stored_.empty(); ++i) {
                const bool end = i == 0 || i + 1 == text_.size();
                int found = -1;
                for (int b = 1; b < 256 && found < 0; ++b)
                    if (oem_[b] != 0 && oem_[b] == static_cast<unsigned char>(text_[i]) &&
                        (!end || b > 32))
                        found = b;
                if (found < 0)
                    stored_.clear();
                else
                    stored_[i] = char(found);
            }
        }
        break;
    case ftFloat:
        // A text no number reads as (the empty one too) is left to the conversion.
        if (rtl::TryStrToFloat(text_, number_) && std::isfinite(number_)) way_ = TWay::Number;
        break;
    case ftDate: {
        // The text's day, where it is one whose text this is and no other day's.
        TDateTime date;
        if (FormatTellsEveryDate(FormatSettings().ShortDateFormat) &&
            rtl::TryStrToDate(text_, date) && rtl::DateToStr(std::trunc(date)) == text_) {
            day_ = std::trunc(date);
            way_ = TWay::Date;
        }
        break;
    }
    default: break;
    }
}

std::optional<bool> TFieldMatch::Decide(std::string_view bytes) const {
    if (way_ == TWay::Convert || bytes.size() != width_) return std::nullopt;
    const auto* begin = reinterpret_cast<const unsigned char*>(bytes.data());
    const unsigned char* end = begin + bytes.size();
    switch (way_) {
    case TWay::TextBytes: return DecideText(begin, end);
    case TWay::Number: return DecideNumber(begin, end);
    case TWay::Date: return DecideDate(begin);
    case TWay::Convert: break;
    }
    return std::nullopt;
}

inline TFieldMatch::TDecision TFieldMatch::DecideTextFast(const unsigned char* bytes,
                                                          std::size_t at) const {
    if (at == width_) return kYes;
    // Before `at` the bytes are the text's first characters, none trimmed off the front (the
    // first stored byte is no blank), so the byte at `at`, inside the text, is its next
    // character or the text ends before it (a NUL, a byte converting to NUL, blanks to the
    // end): either way not this text unless the byte converts to the text's character. Only
    // leading blanks let the text start later. Told without a branch, as rows come in any
    // order.
    const unsigned char b = bytes[at];
    const bool differs = (b == 0) | (oem_[b] != static_cast<unsigned char>(padded_[at]));
    const bool no = (at < text_.size()) & ((at != 0) | (b > 32)) & differs;
    return no ? kNo : kUndecided;
}

void TFieldMatch::DecideRows(const unsigned char* first, std::size_t count, std::size_t stride,
                             TDecision* decisions) const {
    auto each = [&](auto decide) {
        for (std::size_t i = 0; i < count; ++i) decisions[i] = decide(first + i * stride);
    };
    auto of = [](std::optional<bool> decided) {
        return decided ? (*decided ? kYes : kNo) : kUndecided;
    };
    switch (way_) {
    case TWay::TextBytes:
        if (!stored_.empty() && width_ >= 8 && width_ <= 16) {
            // Two words, the second overlapping the first where the width is under 16.
            const std::size_t second = width_ - 8;
            const std::uint64_t head = Word(Stored()), tail = Word(Stored() + second);
            each([&](const unsigned char* bytes) {
                const std::uint64_t first = Word(bytes) ^ head, last = Word(bytes + second) ^ tail;
                return DecideTextFast(bytes, first != 0 ? FirstDifferentByte(first)
                                                        : second + FirstDifferentByte(last));
            });
        } else if (!stored_.empty()) {
            each([&](const unsigned char* bytes) {
                return DecideTextFast(bytes, Mismatch(bytes, Stored(), width_));
            });
        } else {
            each([&](const unsigned char* bytes) { return of(DecideText(bytes, bytes + width_)); });
        }
        return;
    case TWay::Number:
        each([&](const unsigned char* bytes) { return of(DecideNumber(bytes, bytes + width_)); });
        return;
    case TWay::Date:
        each([&](const unsigned char* bytes) { return of(DecideDate(bytes)); });
        return;
    case TWay::Convert: break;
    }
    each([](const unsigned char*) { return kUndecided; });
}

std::optional<bool> TFieldMatch::DecideText(const unsigned char* begin,
                                            const unsigned char* end) const {
    dbf::detail::StoredTextRange(begin, end);
    const std::size_t length = std::size_t(end - begin);
    if (length < text_.size()) return false;
    // The field's text ends where a byte converts to NUL, as its value area does.
    for (std::size_t i = 0; i < text_.size(); ++i)
        if (oem_[begin[i]] == 0 || oem_[begin[i]] != static_cast<unsigned char>(text_[i]))
            return false;
    return length == text_.size() || oem_[begin[text_.size()]] == 0;
}

std::optional<bool> TFieldMatch::DecideNumber(const unsigned char* begin,
                                              const unsigned char* end) const {
    dbf::detail::TrimRange(begin, end);
    // No number: no value, whose text is the empty one, which no number reads as.
    if (begin == end) return false;
    // The plain stored forms, sign, digits and a point: anything else is left to the
    // conversion, which reads every form.
    bool negative = false;
    if (*begin == '+' || *begin == '-') negative = *begin++ == '-';
    std::uint64_t digits = 0;
    int significant = 0, decimals = 0, seen = 0;
    bool point = false;
    for (const unsigned char* p = begin; p < end; ++p) {
        if (*p == '.' && !point) {
            point = true;
            continue;
        }
        if (*p < '0' || *p > '9') return std::nullopt;
        ++seen;
        if (point) ++decimals;
        if (digits == 0 && *p == '0') continue;
        if (++significant > kExactDigits) return std::nullopt;
        digits = digits * 10 + (*p - '0');
    }
    if (seen == 0 || decimals > kExactPowers) return std::nullopt;
    long double scale = 1;  // exact: every power of ten up to kExactPowers is
    for (int i = 0; i < decimals; ++i) scale *= 10;
    long double value = static_cast<long double>(digits) / scale;
    if (negative) value = -value;
    if (std::fabs(value - number_) > kNumberSlack * std::fabs(number_)) return false;
    return std::nullopt;  // close enough that only the text can tell
}

std::optional<bool> TFieldMatch::DecideDate(const unsigned char* begin) const {
    // The bytes as the date's value reads them: its first eight, blanks for those missing.
    char stored[kDateWidth];
    std::memset(stored, ' ', kDateWidth);
    std::memcpy(stored, begin, std::min(width_, kDateWidth));
    const auto* first = reinterpret_cast<const unsigned char*>(stored);
    const unsigned char* last = first + kDateWidth;
    dbf::detail::TrimRange(first, last);
    // No date, whose text is the empty one, which no day's is.
    if (first == last || std::memcmp(stored, "00000000", kDateWidth) == 0) return false;
    const std::optional<TDateTime> date =
        dbf::detail::StoredDate(std::string_view(stored, kDateWidth));
    if (!date) return std::nullopt;  // the conversion raises for it, and must
    return std::trunc(*date) == day_;
}
