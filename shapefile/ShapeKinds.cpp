/*
 * Finds a shape type's row by a linear search of a constant table; the returned pointer refers to
 * static storage, so callers must not free it.
 */
#include "shapefile/ShapeKinds.h"

#include "shapefile/Format.h"

namespace shp {
namespace {

constexpr TShapeKind kShapeKinds[] = {
    {std::int32_t(TShapeType::Point), "Point", &DecodePoint, &DecodePointContent, kAddPoint},
    {std::int32_t(TShapeType::PolyLine), "Arc", &DecodeParts, nullptr, kAddLine},
    {std::int32_t(TShapeType::Polygon), "Polygon", &DecodeParts, nullptr, kAddPolygon},
};

}  // namespace

const TShapeKind* FindShapeKind(std::int32_t type) {
    for (const TShapeKind& kind : kShapeKinds)
        if (kind.Type == type) return &kind;
    return nullptr;
}

}  // namespace shp
