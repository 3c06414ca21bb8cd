#pragma once
// The dialog on the headless toolkit against the recording host, driven through the controls'
// action methods as a script does, with a private folder for the files it reads. The host's
// layers fill the layer list, the first one chosen.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "arcview/Arcview.h"
#include "floatedit/FloatEdit.h"
#include "host/RecordingHost.h"
#include "hostapi/HostServices.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/Edit.h"
#include "platform/ui/HeadlessBackend.h"
#include "platform/ui/Label.h"
#include "tests/support/HandlerFailures.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestFiles.h"
#include "tools/ShapeWriter.h"

namespace testsupport {

// A polyline file of two records, the dialog tests' usual good file.
inline sample::TShapeFile Roads() {
    return {
        sample::TShapeType::PolyLine,
        {sample::TShape{{{{-12.5, 3}, {40, 80.25}}}}, sample::TShape{{{{1, 2}, {3, 4}, {5, 6}}}}}};
}

inline sample::TDbfTable Table(std::vector<sample::TDbfColumn> columns,
                               std::vector<std::vector<std::string>> rows) {
    sample::TDbfTable table{std::move(columns), {}};
    for (auto& cells : rows) table.Rows.push_back({false, std::move(cells)});
    return table;
}

class DialogFixture : public ::testing::Test {
protected:
    DialogFixture() : DialogFixture(Host()) {}
    explicit DialogFixture(const THostDescription& host) : host_(host) {}

    void SetUp() override {
        ui_->Reset();
        InitHostServices(host_.Services());
        std::vector<std::string> layers;
        for (const auto& layer : host_.Description().Layers) layers.push_back(layer.Name);
        form_.TerrainCombo->SetItems(layers);
        form_.TerrainCombo->SetItemIndex(0);
    }
    void TearDown() override { ui_->Reset(); }

    static THostDescription Host() {
        THostDescription d;
        d.Layers = {{"Terrain", 1.5, 2.5}, {"Roads", 7, 8}};
        return d;
    }

    // base + ".shp" and, unless table is null, base + ".dbf".
    std::string Write(const std::string& name, const std::vector<std::uint8_t>& shp,
                      const sample::TDbfTable* table) {
        const std::string base = dir_.Path(name);
        sample::WriteFile(base + ".shp", shp);
        if (table) sample::WriteFile(base + ".dbf", sample::DbfBytes(*table));
        return base + ".shp";
    }
    std::string WriteRoads(const sample::TDbfTable& table) {
        return Write("roads", sample::ShpBytes(Roads()), &table);
    }

    // The user presses "..." and the open dialog returns path (or is cancelled).
    void Choose(std::optional<std::string> path) {
        ui_->QueueOpenDialogResult(std::move(path));
        form_.SHPFileButton->Click();
    }
    void PickColumn(const std::string& name) {
        const auto& items = form_.SelectColCombo->Items();
        auto at = std::find(items.begin(), items.end(), name);
        ASSERT_NE(at, items.end()) << name;
        form_.SelectColCombo->SelectByUser(int(at - items.begin()));
    }
    void PickValue(const std::string& text) {
        const auto& items = form_.SelectValueCombo->Items();
        auto at = std::find(items.begin(), items.end(), text);
        ASSERT_NE(at, items.end()) << text;
        form_.SelectValueCombo->SelectByUser(int(at - items.begin()));
    }
    std::vector<std::string> Boxes() const { return ui_->MessageBoxes(); }
    std::vector<std::string> Entries() const {
        std::vector<std::string> entries;
        for (const THostCall& call : host_.Calls()) entries.push_back(call.Entry);
        return entries;
    }
    std::vector<std::string> Bounds() const {
        return {form_.SHPminX->Text(), form_.SHPminY->Text(), form_.SHPmaxX->Text(),
                form_.SHPmaxY->Text()};
    }

    TTempFolder dir_;
    // Installed before the form is made, so that every control lives on the headless toolkit.
    THeadlessBackend* ui_ = &THeadlessBackend::Install();
    TRecordingHost host_;
    TFArcview form_;
};

}  // namespace testsupport
