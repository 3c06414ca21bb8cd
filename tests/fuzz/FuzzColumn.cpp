// Choosing a column: the input is an options byte, which picks the column, and the .dbf,
// beside a fixed good .shp. The dialog's handler lists the column's values; its list must be
// exactly the distinct value texts of every record of a plain walk, sorted here on their own,
// it may fail only as the EAssertionFailed it raises where that walk raises, and a table that
// does not open is told to the user with an empty list. The selected import of the first
// listed text (or the empty one) must then pick exactly the rows, deleted or not, whose value
// text it is, and raise at the row where the plain walk of every row raises. A crash, a
// sanitizer report or a listing that does not end (a header claiming more records than the
// file holds) is a fault.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "FuzzInput.h"
#include "FuzzTraps.h"
#include "arcview/ColumnSelection.h"
#include "arcview/Arcview.h"
#include "arcview/CompanionTable.h"
#include "arcview/ValueText.h"
#include "dbf/DBF.h"
#include "host/RecordingHost.h"
#include "hostapi/HostServices.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/StringList.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/Edit.h"
#include "platform/ui/HeadlessBackend.h"
#include "tools/SampleData.h"

namespace {

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "fuzz_column: %s\n", what);
    std::abort();
}

std::string WriteGoodShapes(const testsupport::TTempFolder& folder) {
    for (const sample::TSampleLayer& layer : sample::SampleLayers())
        if (layer.Name == "roads")
            sample::WriteFile(folder.Path("shapes.shp"), sample::ShpBytes(layer.Shapes));
    return folder.Path("shapes.shp");
}

struct TReference {
    bool Opened = false;
    std::vector<std::string> Columns;
    std::optional<std::vector<std::string>> Values;  // none when the walk raised
    // Every row of the file in order, for the selection, up to the first whose text raised
    // (which has none); a deleted row's text is not read.
    struct TRow {
        bool Deleted = false;
        std::optional<std::string> Text;
    };
    std::vector<TRow> Rows;
};

// What the value list must hold, found without the list itself: the texts in the locale's
// order without regard to case, one of each set of equal texts, the one that came first.
std::vector<std::string> DistinctSorted(std::vector<std::string> texts) {
    const auto before = [](const std::string& a, const std::string& b) {
        return rtl::AnsiCompareText(a, b) < 0;
    };
    std::stable_sort(texts.begin(), texts.end(), before);
    const auto equal = [](const std::string& a, const std::string& b) {
        return rtl::AnsiCompareText(a, b) == 0;
    };
    texts.erase(std::unique(texts.begin(), texts.end(), equal), texts.end());
    return texts;
}

// The plain walk, column by column as the dialog would list them.
TReference Reference(const std::string& path, std::uint8_t options) {
    TReference r;
    TDBF table;
    table.SetTableName(path);
    try {
        table.SetActive(true);
    } catch (const Exception&) {
        return r;
    }
    r.Opened = true;
    for (int i = 0; i < table.FieldDefs().Count(); ++i)
        r.Columns.push_back(table.FieldDefs()[i].Name());
    // One column of the table, or one it does not have.
    const std::string column = r.Columns.empty() || options == 0xFF
                                   ? std::string("NOSUCH")
                                   : r.Columns[options % r.Columns.size()];
    r.Columns.insert(r.Columns.begin(), column);  // the pick goes first
    try {
        std::vector<std::string> texts;
        for (table.First(); !table.Eof(); table.Next()) texts.push_back(ValueText(table, column));
        r.Values = DistinctSorted(std::move(texts));
    } catch (const Exception&) {}
    table.SetIncludeDeleted(true);
    try {
        for (table.First(); !table.Eof(); table.Next()) {
            const bool deleted = table.CurrentRecordDeleted();
            r.Rows.push_back({deleted, std::nullopt});
            r.Rows.back().Text = deleted ? "" : ValueText(table, column);
        }
    } catch (const Exception&) {}
    return r;
}

// The selected import's decisions, one more than the rows, against the plain walk of every
// row: the same rows selected, and a failure at the row where the walk failed.
void SelectColumn(const std::string& dbf, const std::string& column, const TReference& ref) {
    const std::string chosen = ref.Values && !ref.Values->empty() ? ref.Values->front() : "";
    TDBF table;
    table.SetTableName(dbf);
    table.SetReadOnly(true);
    table.SetIncludeDeleted(true);
    table.SetActive(true);
    const bool known = table.FindField(column) != nullptr;
    shp::TColumnSelection selection(table, column, chosen);
    for (std::size_t row = 0; row <= ref.Rows.size(); ++row) {
        const bool last = row == ref.Rows.size();
        // An unknown column fails at the first shape, also where the table has no rows.
        const bool raises = (!known && row == 0) || (!last && !ref.Rows[row].Text);
        bool selected = false;
        try {
            selected = selection.Next();
        } catch (const Exception&) {
            if (!raises) Fail("the selection raised where the walk did not");
            return;
        }
        if (raises) Fail("the selection did not raise where the walk did");
        const bool expected =
            last ? chosen.empty() : !ref.Rows[row].Deleted && *ref.Rows[row].Text == chosen;
        if (selected != expected) Fail("the selection differs from the walk's texts");
    }
}

// The handler's listing of the column `options` picks, against the plain walk's.
void ListColumn(const std::string& dbf, const std::string& shapes, std::uint8_t options) {
    static THeadlessBackend& ui = THeadlessBackend::Install();
    static TRecordingHost host{THostDescription{}};
    const TReference ref = Reference(dbf, options);
    const std::string column = ref.Columns.empty() ? std::string("NOSUCH") : ref.Columns[0];

    ui.Reset();
    InitHostServices(host.Services());
    TFArcview form;
    form.SHPSourceEdit->SetText(shapes);
    form.SelectColCombo->SetItems({"Select All", column});
    form.SelectColCombo->SetItemIndex(1);
    form.SelectValueCombo->SetItems({"left over"});
    bool raised = false;
    try {
        form.SelectColComboChange(*form.SelectColCombo);
    } catch (const EAssertionFailed&) {
        raised = true;
    }
    const std::vector<std::string>& listed = form.SelectValueCombo->Items();
    if (!ref.Opened) {
        if (raised || ui.MessageBoxes() != std::vector<std::string>{shp::kTableOpenFailed} ||
            !listed.empty())
            Fail("a table that does not open was not told as E0117 with an empty list");
    } else if (!ref.Values) {
        if (!raised) Fail("the listing did not fail where the walk raised");
    } else {
        if (raised) Fail("the listing failed where the walk did not");
        if (listed != *ref.Values) Fail("the listing differs from the walk's values");
        if (!ui.MessageBoxes().empty()) Fail("a listing that worked showed a message");
    }
    if (ref.Opened) SelectColumn(dbf, column, ref);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static testsupport::TTempFolder folder{"fuzz"};
    static const std::string shp = WriteGoodShapes(folder);
    static const std::string dbf = folder.Path("shapes.dbf");
    if (size < 1) return 0;

    testsupport::WriteFile(dbf, data + 1, size - 1);
    const fuzz::TTrappingHost trapping;
    fuzz::InPlugin([&] { ListColumn(dbf, shp, data[0]); });
    return 0;
}
