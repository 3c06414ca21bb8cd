// Every width of the narrowing gives the bits of the plain conversion, on the same vertices:
// values of every magnitude, the edges of the float32 range, ties, NaNs and infinities, in
// runs of every length that the wide loops leave a tail of.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "shapefile/Narrowing.h"

using namespace shp;

namespace {

constexpr float kFloatMax = std::numeric_limits<float>::max();
// The largest float is 2^128 - 2^104, and adding 2^103 gives the exact midpoint between it and
// 2^128. A tie goes to the even neighbour, which is 2^128, so this is the smallest magnitude that
// no longer rounds to a finite float.
const double kHalfUnitAboveMax = double(kFloatMax) + 0x1p103;

// Returns 26 chosen values followed by 4000 random ones. Consecutive values pair up as the X and Y
// of a point, so the total must stay even.
std::vector<double> Coordinates() {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Both NaNs are built from their bits: the first has the quiet bit clear, the second has its
    // sign set and a nonzero payload.
    std::uint64_t signalingBits = 0x7FF0000000000001, payloadBits = 0xFFF8DEADBEEF0000;
    double signaling, payload;
    std::memcpy(&signaling, &signalingBits, sizeof signaling);
    std::memcpy(&payload, &payloadBits, sizeof payload);
    std::vector<double> values{0.0,
                               -0.0,
                               1.0,
                               -1.5,
                               0.1,
                               1e39,
                               -1e39,
                               nan,
                               -nan,
                               signaling,
                               payload,
                               inf,
                               -inf,
                               double(kFloatMax),
                               -double(kFloatMax),
                               std::nextafter(kHalfUnitAboveMax, 0.0),  // still rounds to max
                               kHalfUnitAboveMax,                       // no longer a float
                               -kHalfUnitAboveMax,
                               1.0 + 0x1p-24,      // a tie: to even, down
                               1.0 + 3 * 0x1p-24,  // a tie: to even, up
                               double(std::numeric_limits<float>::denorm_min()),
                               double(std::numeric_limits<float>::denorm_min()) / 2,  // tie to 0
                               std::numeric_limits<double>::denorm_min(),
                               std::numeric_limits<double>::min(),
                               1e-40,
                               -1e-45};
    // The fixed seed repeats the same values on every run, so a failure can be reproduced.
    std::mt19937_64 random(20);
    std::uniform_int_distribution<std::uint64_t> bits;
    for (int i = 0; i < 2000; ++i) {
        double value;
        std::uint64_t b = bits(random);
        std::memcpy(&value, &b, sizeof value);
        // Raw bits spread over all double exponents, so most of these lie far outside the float
        // range. The value pushed next is a fraction in [0, 1) scaled by 2^-150 to 2^149, which
        // keeps it around the floats, from below the smallest denormal to past the largest.
        values.push_back(value);
        values.push_back(std::ldexp(double(b >> 11) * 0x1p-53, int(b % 300) - 150));
    }
    return values;
}

std::vector<unsigned char> PointBytes(const std::vector<double>& coordinates) {
    std::vector<unsigned char> bytes(coordinates.size() * sizeof(double));
    for (std::size_t i = 0; i < coordinates.size(); ++i) {
        std::uint64_t b;
        std::memcpy(&b, &coordinates[i], sizeof b);
        // Shifting writes the low byte first whatever the host's byte order: 1.0 becomes six zero
        // bytes, then F0 and 3F.
        for (int k = 0; k < 8; ++k) bytes[i * 8 + std::size_t(k)] = (unsigned char)(b >> (8 * k));
    }
    return bytes;
}

// Comparing bits tells -0.0 from 0.0 and lets equal NaNs match, neither of which float equality
// does. The copy takes a vertex as two adjacent floats.
std::vector<std::uint32_t> Bits(const std::vector<TVertex2>& vertices) {
    std::vector<std::uint32_t> bits(vertices.size() * 2);
    if (!bits.empty()) std::memcpy(bits.data(), vertices.data(), bits.size() * sizeof bits[0]);
    return bits;
}

TEST(Narrowing, EveryWidthGivesTheBitsOfThePlainConversion) {
    const std::vector<double> coordinates = Coordinates();
    const std::vector<unsigned char> bytes = PointBytes(coordinates);
    const std::size_t points = coordinates.size() / 2;

    // The plain conversion, stated once more here: the nearest float, or 0 out of range.
    std::vector<TVertex2> expected(points);
    for (std::size_t i = 0; i < points; ++i) {
        auto narrow = [](double v) {
            // A NaN fails the comparison, as do the infinities, so they give 0 without reaching
            // the cast. -0.0 passes and keeps its sign.
            return std::fabs(v) < kHalfUnitAboveMax ? static_cast<float>(v) : 0.0f;
        };
        expected[i] = {narrow(coordinates[2 * i]), narrow(coordinates[2 * i + 1])};
    }
    int tried = 0;
    for (TNarrowing width : {TNarrowing::Scalar, TNarrowing::Sse2, TNarrowing::Avx2}) {
        // A width this machine can't run is skipped; the count of tried widths keeps the test from
        // passing with none run.
        if (!NarrowingAvailable(width)) continue;
        ++tried;
        // Every start and length up to a few vector steps, then the whole run at once.
        for (std::size_t start = 0; start < 3; ++start)
            for (std::size_t count = 0; count <= 11; ++count) {
                // One spare vertex holds a marker that a write past the count would change. It
                // also keeps the buffer from being empty when the count is 0.
                std::vector<TVertex2> got(count + 1, TVertex2{-7.0f, -7.0f});
                NarrowPoints(width, bytes.data() + start * kPointSize, got.data(), count);
                EXPECT_EQ(got.back().X, -7.0f) << "written past the end";
                got.pop_back();
                // Start and count reach at most 2 + 11 = 13 points, exactly the 26 chosen values;
                // the random ones are met only in the whole run below.
                std::vector<TVertex2> want(expected.begin() + long(start),
                                           expected.begin() + long(start + count));
                EXPECT_EQ(Bits(got), Bits(want)) << int(width) << " " << start << " " << count;
            }
        std::vector<TVertex2> got(points);
        NarrowPoints(width, bytes.data(), got.data(), points);
        EXPECT_EQ(Bits(got), Bits(expected)) << int(width);
    }
    EXPECT_GE(tried, 1);
    EXPECT_TRUE(NarrowingAvailable(MachineNarrowing()));
}

TEST(Narrowing, TheEdgesOfTheRangeAndTheSpecialValues) {
    // The expected results are written out by hand here, not computed: 1e39 and NaN become 0, the
    // value just under the limit becomes the largest float, and the tie falls to 1.
    const std::vector<double> coordinates{1e39, std::numeric_limits<double>::quiet_NaN(),
                                          std::nextafter(kHalfUnitAboveMax, 0.0), 1.0 + 0x1p-24};
    const std::vector<unsigned char> bytes = PointBytes(coordinates);
    for (TNarrowing width : {TNarrowing::Scalar, TNarrowing::Sse2, TNarrowing::Avx2}) {
        if (!NarrowingAvailable(width)) continue;
        TVertex2 got[2];
        NarrowPoints(width, bytes.data(), got, 2);
        EXPECT_EQ(Bits({got[0], got[1]}), Bits({TVertex2{0.0f, 0.0f}, TVertex2{kFloatMax, 1.0f}}))
            << int(width);
    }
}

}  // namespace
