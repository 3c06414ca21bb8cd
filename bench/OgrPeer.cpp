// The GDAL/OGR peer: the import's work done through OGR's shapefile driver.
//   bench-ogr all FILE.shp                   every record
//   bench-ogr filter FILE.shp COLUMN VALUE   only the records whose COLUMN holds VALUE
// Only the shapefile driver is registered, so the time is the driver's and not the start-up
// of every format GDAL knows. Fields the work does not need are ignored, as a careful OGR
// user would ask.
#include <gdal_priv.h>
#include <ogrsf_frmts.h>

#include <cstdio>
#include <string>
#include <string_view>

#include "Consume.h"

namespace {

int Fail(const std::string& what) {
    std::fprintf(stderr, "bench-ogr: %s\n", what.c_str());
    return 1;
}

void HandOverCurve(const OGRSimpleCurve& curve, bench::TPartBuffer& buffer, bench::TTally& tally) {
    int n = curve.getNumPoints();
    if (n <= 0) return;
    buffer.Fill(
        std::size_t(n), [&](std::size_t i) { return curve.getX(int(i)); },
        [&](std::size_t i) { return curve.getY(int(i)); });
    buffer.HandTo(tally);
}

void HandOver(const OGRGeometry& geometry, bench::TPartBuffer& buffer, bench::TTally& tally) {
    switch (wkbFlatten(geometry.getGeometryType())) {
    case wkbPoint: {
        const OGRPoint& p = *geometry.toPoint();
        buffer.Fill(
            1, [&](std::size_t) { return p.getX(); }, [&](std::size_t) { return p.getY(); });
        buffer.HandTo(tally);
        break;
    }
    case wkbLineString: HandOverCurve(*geometry.toLineString(), buffer, tally); break;
    case wkbPolygon:
        for (const OGRLinearRing* ring : *geometry.toPolygon()) HandOverCurve(*ring, buffer, tally);
        break;
    case wkbMultiLineString:
    case wkbMultiPolygon:
        for (const OGRGeometry* part : *geometry.toGeometryCollection())
            HandOver(*part, buffer, tally);
        break;
    default: break;
    }
}

}  // namespace

int main(int argc, char** argv) {
    std::string_view mode = argc > 1 ? argv[1] : "";
    if (!((mode == "all" && argc == 3) || (mode == "filter" && argc == 5)))
        return Fail("usage: all FILE.shp | filter FILE.shp COLUMN VALUE");

    RegisterOGRShape();
    const char* drivers[] = {"ESRI Shapefile", nullptr};
    GDALDatasetUniquePtr data(
        GDALDataset::Open(argv[2], GDAL_OF_VECTOR | GDAL_OF_READONLY, drivers));
    if (!data) return Fail(std::string("cannot open ") + argv[2]);
    OGRLayer* layer = data->GetLayer(0);
    if (!layer) return Fail("no layer");

    // Ignore every field but the filter's column.
    const std::string keep = mode == "filter" ? argv[3] : "";
    CPLStringList ignored;
    OGRFeatureDefn* definition = layer->GetLayerDefn();
    for (int i = 0; i < definition->GetFieldCount(); ++i)
        if (keep != definition->GetFieldDefn(i)->GetNameRef())
            ignored.AddString(definition->GetFieldDefn(i)->GetNameRef());
    ignored.AddString("OGR_STYLE");
    layer->SetIgnoredFields(const_cast<const char**>(ignored.List()));

    bench::TTally tally;
    if (mode == "filter") {
        // Every record's value is still read: only then does the driver know which to keep.
        tally.Records = layer->GetFeatureCount();
        std::string value = argv[4];
        std::string quoted;
        for (char c : value) quoted += c == '\'' ? std::string("''") : std::string(1, c);
        if (layer->SetAttributeFilter(("\"" + keep + "\" = '" + quoted + "'").c_str()) !=
            OGRERR_NONE)
            return Fail("the filter was refused");
    }
    bench::TPartBuffer buffer;
    for (auto& feature : *layer) {
        if (mode == "all") ++tally.Records;
        ++tally.Kept;
        if (const OGRGeometry* geometry = feature->GetGeometryRef())
            HandOver(*geometry, buffer, tally);
    }
    tally.Print();
    return 0;
}
