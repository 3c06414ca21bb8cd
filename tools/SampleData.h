#pragma once
// The sample landscape: towns (points), roads (polylines, one of two parts) and lakes
// (polygons with holes), each with a table of text, number, date and logical columns that
// holds a blank number and ends in a deleted record.
#include <string>
#include <vector>

#include "tools/ShapeWriter.h"

namespace sample {

struct TSampleLayer {
    std::string Name;  // file name without extension
    TShapeFile Shapes;
    TDbfTable Table;
};

std::vector<TSampleLayer> SampleLayers();

// Writes every layer into folder (which must exist); returns the .shp paths written.
std::vector<std::string> WriteSample(const std::string& folder);

}  // namespace sample
