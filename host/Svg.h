#pragma once
// A picture of what a run imported: every point, polyline part and polygon ring that reached
// the host, one colour per terrain layer, inside a frame that is the landscape's extent.
#include <ostream>
#include <string>
#include <vector>

#include "host/RecordingHost.h"

struct TSvgFrame {
    double MinX = 0, MinY = 0, MaxX = 1000, MaxY = 1000;
};

// layerNames label the legend; a layer index beyond them is labelled by its number.
void WriteSvg(std::ostream& out, const TSvgFrame& frame, const std::vector<THostCall>& calls,
              const std::vector<std::string>& layerNames);
