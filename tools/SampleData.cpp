/*
 * Builds three map layers in memory from literal coordinates and table rows, and saves them as
 * shapefile sets on request. Each builder returns a finished layer whose shapes and table rows
 * correspond by position, with one extra deleted row after the last shape. The layers share one
 * coordinate space, so roads start and end at town positions. Nothing is cached: the layers are
 * built afresh on each call, and the byte layout is left entirely to the shape writer.
 */
#include "tools/SampleData.h"

namespace sample {
namespace {

// The braces nest as shape, part list, part, vertex, which gives the single part of one vertex
// that ShpBytes reads for a point record.
TShape Point(double x, double y) { return TShape{{{{x, y}}}}; }

// The closing point repeats the first, as shapefile rings store it.
std::vector<TXY> Ring(std::vector<TXY> points) {
    // points must not be empty, since front() needs an element. Four corners come back as five
    // vertices.
    points.push_back(points.front());
    return points;
}

TSampleLayer Towns() {
    TSampleLayer layer{"towns", {TShapeType::Point, {}}, {}};
    layer.Shapes.Shapes = {Point(120, 840), Point(310, 620), Point(505, 480),
                           Point(690, 730), Point(820, 260), Point(240, 180)};
    layer.Table.Columns = {{"NAME", 'C', 12},
                           {"KIND", 'C', 8},
                           {"POP", 'N', 7},
                           {"FOUNDED", 'D', 8},
                           {"MARKET", 'L', 1}};
    // Row i describes shape i, so both lists must be reordered together. Six points go with seven
    // rows, and the deleted one must stay last to keep the others aligned.
    layer.Table.Rows = {
        {false, {"Ashford", "town", "12000", "19520314", "T"}},
        {false, {"Brookvale", "village", "850", "18990601", "F"}},
        {false, {"Carrow", "city", "154000", "17801120", "T"}},
        {false, {"Dunmere", "village", "", "19011005", "F"}},  // population unknown
        {false, {"Elmstead", "town", "9400", "19660707", "Y"}},
        {false, {"Fallow", "hamlet", "120", "20010219", "N"}},
        {true, {"Gorse", "village", "300", "19300101", "F"}},  // struck from the register
    };
    return layer;
}

TSampleLayer Roads() {
    TSampleLayer layer{"roads", {TShapeType::PolyLine, {}}, {}};
    // Vertices that fall on a town repeat its coordinates exactly, so moving a town means editing
    // the roads through it too.
    layer.Shapes.Shapes = {
        // The North Road is cut by the ferry: two parts.
        TShape{{{{60, 900}, {120, 840}, {230, 700}, {310, 620}},
                {{360, 580}, {505, 480}, {600, 430}, {820, 260}}}},
        TShape{{{{310, 620}, {420, 700}, {690, 730}}}},
        TShape{{{{505, 480}, {400, 300}, {240, 180}}}},
        TShape{{{{690, 730}, {760, 560}, {820, 260}, {900, 120}}}},
        TShape{{{{120, 840}, {80, 600}, {150, 350}, {240, 180}}}},
    };
    // Decimals is merely recorded in the column descriptor. The cells are ready-made text, so
    // "1084.50" must already carry its two digits and fit the width of 8, point included.
    layer.Table.Columns = {{"NAME", 'C', 16},     {"CLASS", 'C', 8},  {"LANES", 'N', 2},
                           {"LENGTH", 'N', 8, 2}, {"OPENED", 'D', 8}, {"TOLL", 'L', 1}};
    layer.Table.Rows = {
        {false, {"North Road", "highway", "4", "1084.50", "19640901", "T"}},
        {false, {"Mill Lane", "lane", "2", "392.25", "19120415", "F"}},
        {false, {"Carrow Way", "highway", "2", "412.80", "19781103", "F"}},
        {false, {"East Ridge", "track", "", "672.10", "18800101", "F"}},  // lanes not surveyed
        {false, {"Moor Track", "track", "1", "701.00", "18700101", "?"}},
        {true, {"Old Ferry Rd", "lane", "1", "55.00", "18500101", "F"}},  // closed
    };
    return layer;
}

TSampleLayer Lakes() {
    TSampleLayer layer{"lakes", {TShapeType::Polygon, {}}, {}};
    // Outer rings run clockwise and holes (islands) anticlockwise.
    layer.Shapes.Shapes = {
        TShape{{Ring({{560, 880}, {700, 940}, {780, 860}, {720, 800}, {580, 800}}),
                Ring({{640, 840}, {680, 840}, {680, 880}, {640, 880}})}},
        TShape{{Ring({{380, 380}, {480, 400}, {560, 300}, {520, 180}, {400, 200}, {340, 290}}),
                Ring({{400, 280}, {440, 250}, {460, 300}, {420, 330}}),
                Ring({{470, 230}, {500, 220}, {510, 260}, {480, 270}})}},
        TShape{{Ring({{880, 480}, {940, 470}, {950, 400}, {870, 410}})}},
    };
    layer.Table.Columns = {
        {"NAME", 'C', 12}, {"DEPTH", 'N', 6, 1}, {"SURVEYED", 'D', 8}, {"FISHING", 'L', 1}};
    layer.Table.Rows = {
        {false, {"Mere", "12.5", "19980611", "T"}},
        {false, {"Long Water", "31.0", "20040322", "T"}},
        {false, {"Tarn", "", "20150830", "F"}},        // never sounded
        {true, {"Dry Pond", "0.5", "19500101", "F"}},  // drained
    };
    return layer;
}

}  // namespace

std::vector<TSampleLayer> SampleLayers() { return {Towns(), Roads(), Lakes()}; }

std::vector<std::string> WriteSample(const std::string& folder) {
    std::vector<std::string> written;
    for (const TSampleLayer& layer : SampleLayers()) {
        std::string base = folder + "/" + layer.Name;
        WriteShapefile(base, layer.Shapes, layer.Table);
        // Reached after all three files of the layer are written. A failure throws out of the
        // loop, leaving earlier layers on disk and returning no list.
        written.push_back(base + ".shp");
    }
    return written;
}

}  // namespace sample
