#pragma once
// A one-line edit box for one number within [Min, Max], shown with a fixed number of
// decimals. Typed characters are filtered, the text is validated when the focus leaves, and
// Escape or rejected input brings back the value the box had when it received the focus.
// No operation lets an error escape.
#include <cfloat>
#include <cstdint>
#include <string>

#include "platform/ui/Edit.h"

// Bounds and values are 80-bit x87 extended numbers on every target we build for.
static_assert(LDBL_MANT_DIG == 64, "long double must be the x87 80-bit extended type");

class TFloatEdit : public TEdit {
public:
    // The ErrorMessage that shows nothing.
    static constexpr const char* kNoText = "[No Text]";
    // The nearest extended value to 99999999.9.
    static constexpr long double kDefaultMax = 99999999.9L;

    explicit TFloatEdit(const TControlInit& init);

    std::uint8_t Digits() const { return digits_; }
    void SetDigits(std::uint8_t digits);  // at most 18; re-formats the text
    long double Value() const;            // read from the text every time
    void SetValue(long double value);     // clamps (after a report) and formats the text
    long double Min() const { return min_; }
    void SetMin(long double min);
    long double Max() const { return max_; }
    void SetMax(long double max);
    const std::string& ErrorMessage() const { return errorMessage_; }
    void SetErrorMessage(std::string message) { errorMessage_ = std::move(message); }

    // The decimal separator of the user's locale when the box was created.
    char SeparatorChar() const { return separator_; }
    // The value when the box last received the focus.
    long double EntryValue() const { return entryValue_; }

protected:
    void DoEnter() override;
    void DoExit() override;
    void KeyPress(char& key) override;

private:
    void Report() const;
    void Filter(char& key);

    std::uint8_t digits_ = 1;
    long double min_ = 0;
    long double max_ = kDefaultMax;
    char separator_ = '.';
    std::string errorMessage_ = kNoText;
    long double entryValue_ = 0;
};
