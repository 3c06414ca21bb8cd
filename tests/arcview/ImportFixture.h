#pragma once
// Drives the dialog fixture's form as the Import button does (ImportIntoChosenLayer): the
// layer is fetched first, then the import runs with the chosen file's base path. What the host
// receives is told without that fetch.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <sstream>
#include <string>

#include "platform/rtl/Exceptions.h"
#include "tests/support/DialogFixture.h"
#include "tests/support/TestFiles.h"

namespace shptest {

using namespace testsupport;

inline THostDescription TestHost() {
    THostDescription d;
    d.Layers = {{"Terrain", 0.1, 2.5}, {"Roads", 7, 8}, {"Water", -1, 1e10}};
    return d;
}

// One host call in a line of text: "Point 0 1 2", "Line 1 [1 2|3 4]", "Polygon 0 [...]".
inline std::string Describe(const THostCall& call) {
    std::ostringstream out;
    if (call.Entry == "AddPoint") {
        out << "Point " << call.Layer << ' ' << call.X << ' ' << call.Y;
    } else if (call.Entry == "AddLine" || call.Entry == "AddPolygon") {
        out << (call.Entry == "AddLine" ? "Line " : "Polygon ") << call.Layer << " [";
        for (std::size_t i = 0; i < call.Vertices.size(); ++i)
            out << (i ? "|" : "") << call.Vertices[i].X << ' ' << call.Vertices[i].Y;
        out << ']';
    } else {
        out << call.Entry << ' ' << call.Index;
    }
    return out.str();
}

class ImportFixture : public DialogFixture {
protected:
    ImportFixture() : DialogFixture(TestHost()) {}

    void SetUp() override {
        DialogFixture::SetUp();
        form_.SelectColCombo->SetItemIndex(0);
        form_.ImportButton->SetEnabled(true);
        base_ = dir_.Path("shapes.");
        // The import handles messages, and shows its count, only when enough time has passed;
        // this clock moves on by the longer of the two intervals at every reading, so every
        // record is shown unless a test stops the clock.
        Application().SetTickSource([this] { return now_ += tickStep_; });
    }
    void TearDown() override {
        Application().SetTickSource(nullptr);
        DialogFixture::TearDown();
    }

    // The main file (and, when asked, its index) under lower-case extensions, so that every
    // test also shows "SHP", "DBF" and "SHX" finding them.
    void Write(const TShapefileBuilder& shp, bool withIndex = false) {
        WriteFile(base_ + "shp", shp.Shp());
        if (withIndex) WriteFile(base_ + "shx", shp.Shx());
    }
    void WriteTable(const TDbfBuilder& table) { table.Write(base_ + "dbf"); }
    void WriteTable() { WriteTable(TDbfBuilder().Add({"NAME", 'C', 10})); }

    // Picks a column and a value as the user would (nothing picked for nullopt).
    void Select(const std::string& column, std::optional<std::string> value) {
        form_.SelectColCombo->SetItems({"Select All", column});
        form_.SelectColCombo->SetItemIndex(1);
        form_.SelectValueCombo->SetItems({value.value_or("")});
        form_.SelectValueCombo->SetItemIndex(value ? 0 : -1);
    }

    // Runs one import; returns the text of the failure that escaped it, if any.
    std::optional<std::string> Import() {
        host_.ClearCalls();
        try {
            form_.ImportIntoChosenLayer(base_);
        } catch (const EAssertionFailed& e) {
            return e.ShownText();
        }
        return std::nullopt;
    }

    // The host calls of the last import, the layer's fetch left out.
    std::vector<THostCall> Received() const {
        std::vector<THostCall> calls;
        for (const THostCall& call : host_.Calls())
            if (call.EntryNumber != kGetLayerInfo) calls.push_back(call);
        return calls;
    }
    std::vector<std::string> Calls() const {
        std::vector<std::string> calls;
        for (const THostCall& call : Received()) calls.push_back(Describe(call));
        return calls;
    }
    std::string Count() const { return form_.ImportCountEdit->Text(); }

    // The intervals of the import's progress, in milliseconds: of handling messages, and of
    // showing a new count at such a moment.
    static constexpr std::uint64_t kRefreshInterval = 30, kShowInterval = 100;
    std::uint64_t now_ = 1000, tickStep_ = kShowInterval;

    std::string base_;
};

}  // namespace shptest
