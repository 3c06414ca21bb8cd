/*
 * Keeps a number in the text of an edit box: no field holds the current value, so Value() parses
 * the text on each call and SetValue() clamps, formats and rewrites it. KeyPress weighs a
 * printable character against the text it would produce, but does not test the range; that waits
 * for DoExit. DoEnter stores the value that Escape and a rejected exit put back. Changes of bounds
 * or digits send the current value through SetValue again, and SetMin and SetMax keep min_ <=
 * max_, on which the clamping depends.
 */
#include "floatedit/FloatEdit.h"

#include <algorithm>

#include "floatedit/NumberText.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/ScopeExit.h"
#include "platform/ui/Application.h"
#include "platform/ui/Keys.h"

using floatedit::detail::NumberText;
using floatedit::detail::ReadNumber;

namespace {

constexpr std::uint8_t kMaxDigits = 18;
// The key filter looks at no more of the text after the selection than this.
constexpr std::size_t kTailLimit = 500;

// Runs one operation of the box; an error inside it ends the operation and goes no further.
template <class F>
void Guarded(F&& operation) noexcept {
    try {
        operation();
    } catch (...) {}
}

}  // namespace

// SetValue(0) comes last because it clamps with the bounds and formats with digits_. It swallows
// its own errors, so the message here stands for a failure in the steps before it. The message box
// runs under Guarded because it could fail as well.
TFloatEdit::TFloatEdit(const TControlInit& init) : TEdit(init) {
    try {
        separator_ = FormatSettings().DecimalSeparator;
        digits_ = 1;
        min_ = 0;
        max_ = kDefaultMax;
        errorMessage_ = kNoText;
        SetValue(0);
    } catch (...) {
        Guarded([] { Application().MessageBox("FL001: Error on create TFledit"); });
    }
}

void TFloatEdit::Report() const {
    if (errorMessage_ != kNoText) Application().MessageBox(errorMessage_);
}

// An empty box, a lone minus and a lone separator count as 0 and are then clamped, so an empty box
// with Min 5 gives 5. Text that cannot be read gives Min.
long double TFloatEdit::Value() const {
    try {
        std::string text = Text();
        if (text.empty() || text == "-" || text == std::string(1, separator_)) text = "0";
        long double value;
        if (!ReadNumber(text, value)) return min_;
        if (value < min_) value = min_;
        if (value > max_) value = max_;
        return value;
    } catch (...) {
        return min_;
    }
}

void TFloatEdit::SetValue(long double value) {
    Guarded([&] {
        if (!(value <= max_)) {  // greater, or not comparable
            Report();
            value = max_;
        }
        // After the first clamp value equals max_, which is not below min_, so one call reports at
        // most once.
        if (value < min_) {
            Report();
            value = min_;
        }
        SetText(NumberText(value, digits_));
    });
}

void TFloatEdit::SetDigits(std::uint8_t digits) {
    Guarded([&] {
        if (digits == digits_) return;
        digits_ = std::min(digits, kMaxDigits);
        // Value() rereads the text, so decimals dropped here are lost: 1.25 cut to one digit
        // becomes 1.3, and going back to two digits shows 1.30.
        SetValue(Value());
    });
}

// A bound that compares with nothing (NaN) would make every entry unacceptable, so it is
// treated like one on the wrong side of the other bound.
void TFloatEdit::SetMin(long double min) {
    Guarded([&] {
        if (min == min_) return;
        if (!(min <= max_)) {
            Application().MessageBox("Min-Value has to be less than or equal to Max-Value !");
            min = max_;
        }
        // The bound is stored before Value() runs, so the text is clamped to the new range.
        // SetValue then receives a number already in range and reports nothing.
        min_ = min;
        SetValue(Value());
    });
}

void TFloatEdit::SetMax(long double max) {
    Guarded([&] {
        if (max == max_) return;
        if (!(max >= min_)) {
            Application().MessageBox("Max-Value has to be greater than or equal to Min-Value !");
            max = min_;
        }
        max_ = max;
        SetValue(Value());
    });
}

void TFloatEdit::DoEnter() {
    Guarded([&] {
        // Taken before the base call, so whatever that call does to the text leaves the stored
        // value alone.
        entryValue_ = Value();
        TEdit::DoEnter();
    });
}

void TFloatEdit::DoExit() {
    Guarded([&] {
        // The text is read before the base call, and the checks below use this copy; a change made
        // to the text during that call is overwritten. Unlike Value(), an empty text or a lone
        // minus is rejected here.
        const std::string text = Text();
        TEdit::DoExit();
        long double value;
        const bool read = ReadNumber(text, value);
        if (!read || !(value >= min_ && value <= max_)) {
            Report();
            SetValue(entryValue_);
            SelectAll();
            SetFocus();
            return;
        }
        // Rounding can carry an accepted number past a bound. With Max 9.97 and one digit, 9.96
        // passes the test above but is written as 10.0; reading it back lets SetValue see and
        // report that.
        SetText(NumberText(value, digits_));
        long double shown;
        if (ReadNumber(Text(), shown)) SetValue(shown);
    });
}

void TFloatEdit::KeyPress(char& key) {
    Guarded([&] { Filter(key); });
}

void TFloatEdit::Filter(char& key) {
    const char k = key;
    if (k == ui::kEscape) {
        SetValue(entryValue_);
        SelectAll();
        TEdit::KeyPress(key);
        return;
    }
    // Control characters such as backspace go through unfiltered. The cast matters where char is
    // signed: bytes from 0x80 up would be negative and pass as control characters.
    if (static_cast<unsigned char>(k) < 32) {
        TEdit::KeyPress(key);
        return;
    }
    // A discarded key stays discarded even when the OnKeyPress handler fails.
    auto discard = [&] {
        rtl::TScopeExit zero([&key] { key = 0; });
        TEdit::KeyPress(key);
    };

    const std::string text = Text();
    // Keeps both positions within the text, since substr throws when its start lies past the end.
    const auto clip = [&](int position) {
        return std::min(static_cast<std::size_t>(std::max(position, 0)), text.size());
    };
    const std::size_t start = clip(SelStart());
    const std::size_t end = clip(SelStart() + SelLength());
    const std::string head = text.substr(0, start);
    const std::string tail = text.substr(end, kTailLimit);
    // The selection is left out because the key replaces it: a separator or minus inside the
    // selection does not block typing a new one.
    const std::string rest = head + tail;
    const std::string result = head + k + tail;
    const bool isDigit = k >= '0' && k <= '9';
    const bool isSeparator = k == separator_;
    const bool isMinus = k == '-';

    if (!isDigit && !isSeparator && !isMinus) return discard();
    if (isSeparator && rest.find(separator_) != std::string::npos) return discard();
    if (isMinus && rest.find('-') != std::string::npos) return discard();
    if (isMinus && min_ >= 0) return discard();
    if (isSeparator && digits_ == 0) return discard();
    const auto separatorAt = result.find(separator_);
    // Counts the decimals after the key. With one digit allowed, adding 7 to "1.5" gives two and
    // is refused, and so is a separator typed after the 1 of "123".
    if (separatorAt != std::string::npos && result.size() - separatorAt - 1 > digits_)
        return discard();
    if (isMinus && result.front() != '-') return discard();
    // The key is replaced by "-0" with the 0 selected, so the text stays readable and a following
    // 5 turns it into "-5". The separator case below does the same with its last 0.
    if (result == "-") {
        discard();
        SetText("-0");
        SetSelStart(1);
        SetSelLength(1);
        return;
    }
    if (result == std::string(1, separator_)) {
        discard();
        SetText(std::string("0") + separator_ + "0");
        SetSelStart(2);
        SetSelLength(1);
        return;
    }
    TEdit::KeyPress(key);
}
