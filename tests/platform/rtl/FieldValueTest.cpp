/*
 * Checks how a field value turns into text. Separators and date layout come from the shared format
 * settings, a null value throws instead of giving an empty string, and an assertion error's shown
 * text adds unit and line to its bare message.
 */
#include <gtest/gtest.h>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FieldValue.h"
#include "platform/rtl/FormatSettings.h"
#include "tests/support/Raises.h"

namespace {

using testsupport::Raises;

TEST(FieldValue, TextUnderTheLocale) {
    auto guard = rtl::KeepFormatSettings();
    // Starting from default settings keeps the expected texts independent of whatever was set
    // before.
    FormatSettings() = TFormatSettings{};
    const TDateTime newYear = rtl::EncodeDate(2000, 1, 1);
    EXPECT_EQ(TFieldValue::Text(" as is ").ToText(), " as is ");
    EXPECT_EQ(TFieldValue::Number(12.5).ToText(), "12.5");
    EXPECT_EQ(TFieldValue::Number(1e20).ToText(), "1E20");
    EXPECT_EQ(TFieldValue::Date(newYear).ToText(), "01/01/2000");
    EXPECT_EQ(TFieldValue::Logical(true).ToText(), "True");
    EXPECT_EQ(TFieldValue::Logical(false).ToText(), "False");

    // Only the settings change, not the values: the single d and M also drop the leading zeros, so
    // 01/01/2000 becomes 1.1.2000.
    FormatSettings().DecimalSeparator = ',';
    FormatSettings().DateSeparator = '.';
    FormatSettings().ShortDateFormat = "d.M.yyyy";
    EXPECT_EQ(TFieldValue::Number(12.5).ToText(), "12,5");
    EXPECT_EQ(TFieldValue::Date(newYear).ToText(), "1.1.2000");
}

TEST(FieldValue, NullHasNoText) {
    TFieldValue null;
    EXPECT_TRUE(null.IsNull());
    EXPECT_TRUE(
        Raises<EVariantError>([&] { (void)null.ToText(); }, "Invalid variant type conversion"));
}

TEST(Exceptions, AssertionTextNamesUnitAndLine) {
    const EAssertionFailed e("Handler", "unit", 7);
    EXPECT_EQ(e.ShownText(), "Handler (unit, line 7)");
    EXPECT_EQ(e.Message(), "Handler");
}

}  // namespace
