#pragma once
// Vertices narrowed from the main file's float64 pairs to the host's float32 pairs, the loop
// where a large import spends its time. It runs at the width the processor offers, chosen once
// at run time; every width gives the same bits: the nearest float32 (ties to even), and 0 for a
// coordinate outside the finite float32 range (NaN and infinities included).
#include <cstddef>

#include "hostapi/HostRecords.h"
#include "shapefile/Format.h"

namespace shp {

enum class TNarrowing { Scalar, Sse2, Avx2 };

// Whether this build and this processor can narrow at that width.
bool NarrowingAvailable(TNarrowing width);
// The widest available width: the one NarrowPoints uses.
TNarrowing MachineNarrowing();

// `count` points from `points` (kPointSize bytes each) into `vertices`.
void NarrowPoints(const unsigned char* points, TVertex2* vertices, std::size_t count);
// The same at a given width, which must be available; for tests that hold the widths to one
// result.
void NarrowPoints(TNarrowing width, const unsigned char* points, TVertex2* vertices,
                  std::size_t count);

}  // namespace shp
