// The sample writer is checked against the layout directly, since the readers under test are
// the ones these files are meant to exercise.
#include <gtest/gtest.h>

#include "platform/rtl/ByteReader.h"
#include "tools/SampleData.h"

using namespace sample;

namespace {

std::int32_t BE(const std::vector<std::uint8_t>& b, std::size_t at) {
    return rtl::LoadI32BE(&b[at]);
}
std::int32_t LE(const std::vector<std::uint8_t>& b, std::size_t at) {
    return rtl::LoadI32LE(&b[at]);
}

// Holds no state of its own: the TEST_P bodies run once per layer and rebuild the bytes they need
// from the parameter.
class SampleLayerTest : public ::testing::TestWithParam<TSampleLayer> {};

TEST_P(SampleLayerTest, ShxIndexesEveryShpRecordAndLengthsMatchTheBytes) {
    const TSampleLayer& layer = GetParam();
    auto shp = ShpBytes(layer.Shapes);
    auto shx = ShxBytes(layer.Shapes);
    ASSERT_EQ(BE(shp, 0), 9994);
    EXPECT_EQ(LE(shp, 28), 1000);
    EXPECT_EQ(LE(shp, 32), std::int32_t(layer.Shapes.Kind));
    EXPECT_EQ(std::size_t(BE(shp, 24)) * 2, shp.size());
    EXPECT_EQ(std::size_t(BE(shx, 24)) * 2, shx.size());
    // Fatal on mismatch, because the loop reads shx up to 104 + 8 * i and would run off the end of
    // a shorter index.
    ASSERT_EQ(shx.size(), 100 + 8 * layer.Shapes.Shapes.size());

    // Advanced by the lengths stored in the .shp itself, so the index is held against where the
    // records lie. Point records take 28 bytes, so towns start at 100, 128 and 156.
    std::size_t at = 100;
    for (std::size_t i = 0; i < layer.Shapes.Shapes.size(); ++i) {
        EXPECT_EQ(std::size_t(BE(shx, 100 + 8 * i)) * 2, at) << "record " << i;
        EXPECT_EQ(BE(shp, at), std::int32_t(i + 1));
        const std::size_t content = std::size_t(BE(shp, at + 4)) * 2;
        EXPECT_EQ(std::size_t(BE(shx, 104 + 8 * i)) * 2, content);
        EXPECT_EQ(LE(shp, at + 8), std::int32_t(layer.Shapes.Kind));
        if (layer.Shapes.Kind != TShapeType::Point) {
            // The counts follow the 8-byte record header, the 4-byte shape type and the 32-byte
            // box.
            const auto parts = std::size_t(LE(shp, at + 8 + 36));
            const auto points = std::size_t(LE(shp, at + 8 + 40));
            EXPECT_EQ(content, 44 + 4 * parts + 16 * points);
        }
        at += 8 + content;
    }
    EXPECT_EQ(at, shp.size());
}

TEST_P(SampleLayerTest, DbfHasOneRowPerShapePlusADeletedOneAndABlankNumber) {
    const TSampleLayer& layer = GetParam();
    auto dbf = DbfBytes(layer.Table);
    const std::size_t rows = std::size_t(LE(dbf, 4));
    const std::size_t header = rtl::LoadI16LE(&dbf[8]);
    const std::size_t length = rtl::LoadI16LE(&dbf[10]);
    EXPECT_EQ(rows, layer.Shapes.Shapes.size() + 1);
    EXPECT_EQ(header, 32 + 32 * layer.Table.Columns.size() + 1);
    EXPECT_EQ(dbf[header - 1], 0x0D);
    // The closing 1 is the end-of-file byte. For towns: 193 + 7 * 37 + 1 = 453.
    ASSERT_EQ(dbf.size(), header + rows * length + 1);
    EXPECT_EQ(dbf.back(), 0x1A);
    EXPECT_EQ(dbf[header + (rows - 1) * length], '*');

    std::string kinds;
    for (std::size_t i = 0; i < layer.Table.Columns.size(); ++i)
        kinds += char(dbf[32 + 32 * i + 11]);
    for (char kind : {'C', 'N', 'D', 'L'}) EXPECT_NE(kinds.find(kind), std::string::npos) << kind;

    // Looked up in the in-memory table, not in dbf, where an empty cell has already become spaces.
    bool blankNumber = false;
    for (const TDbfRow& row : layer.Table.Rows)
        for (std::size_t i = 0; i < row.Cells.size(); ++i)
            blankNumber |= layer.Table.Columns[i].Type == 'N' && row.Cells[i].empty();
    EXPECT_TRUE(blankNumber);
}

// The layer name becomes the test name suffix, so it must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(All, SampleLayerTest, ::testing::ValuesIn(SampleLayers()),
                         [](const auto& info) { return info.param.Name; });

TEST(DbfCells, NumbersAlignRightAndTextLeft) {
    TDbfTable table{{{"T", 'C', 5}, {"N", 'N', 5, 1}}, {{false, {"ab", "1.5"}}}};
    auto dbf = DbfBytes(table);
    // Skips the header, two 32-byte descriptors and the terminator, and drops the end-of-file
    // byte, leaving the flag and two 5-character cells.
    std::string record(dbf.begin() + 32 + 64 + 1, dbf.end() - 1);
    EXPECT_EQ(record, " ab     1.5");
}

}  // namespace
