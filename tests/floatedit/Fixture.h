#pragma once
// A headless form holding one float edit, a plain edit to move the focus to, and the
// message boxes they showed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "floatedit/FloatEdit.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Form.h"
#include "platform/ui/HeadlessBackend.h"

class FloatEditTest : public ::testing::Test {
protected:
    FloatEditTest() : ui_(THeadlessBackend::Install()) {
        ui_.Reset();
        FormatSettings().DecimalSeparator = '.';  // the tables are written with a point
    }

    // Creates the box (so that a test may change the locale first).
    TFloatEdit& Make() {
        edit_ = &form_.Create<TFloatEdit>("Edit", form_);
        other_ = &form_.Create<TEdit>("Other", form_);
        return *edit_;
    }
    // The settings the import dialog loads for its bounds fields.
    TFloatEdit& MakeBoundsField() {
        TFloatEdit& edit = Make();
        edit.SetText("0.00000");
        edit.SetDigits(5);
        edit.SetMin(-99999999.99999L);
        edit.SetMax(99999999.99999L);
        return edit;
    }
    const std::vector<std::string>& Boxes() const { return ui_.MessageBoxes(); }

    rtl::TKeptFormatSettings locale_ = rtl::KeepFormatSettings();
    THeadlessBackend& ui_;
    TForm form_{"Form"};
    TFloatEdit* edit_ = nullptr;
    TEdit* other_ = nullptr;
};
