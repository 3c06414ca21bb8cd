#include "shapefile/ShapeKinds.h"

#include "shapefile/ShapefileLayout.h"

namespace shp {
namespace {

constexpr TShapeKind kShapeKinds[] = {
    {kPointShape, "Point", &DecodePoint, kAddPoint},
    {kPolyLineShape, "Arc", &DecodeParts, kAddLine},
    {kPolygonShape, "Polygon", &DecodeParts, kAddPolygon},
};

}  // namespace

const TShapeKind* FindShapeKind(std::int32_t type) {
    for (const TShapeKind& kind : kShapeKinds)
        if (kind.Type == type) return &kind;
    return nullptr;
}

}  // namespace shp
