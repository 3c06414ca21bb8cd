#pragma once
// What the peers hand their vertices to: a consumer that only counts, as shpimport --count's
// host does. The buffer escapes through an empty asm that reads memory, so the compiler must
// really store every narrowed vertex and cannot drop the decoding as unused.
#include <cstdint>
#include <cstdio>
#include <vector>

namespace bench {

struct TTally {
    long long Records = 0;   // records read from the file
    long long Kept = 0;      // records whose parts were handed over
    long long Parts = 0;     // parts, rings or points handed over
    long long Vertices = 0;  // vertices in them (a point is one)

    [[gnu::noinline]] void Take(const float* xy, std::size_t vertices) {
        asm volatile("" : : "r"(xy) : "memory");
        ++Parts;
        Vertices += (long long)vertices;
    }

    void Print() const {
        std::printf("records %lld kept %lld parts %lld vertices %lld\n", Records, Kept, Parts,
                    Vertices);
    }
};

// One part's or ring's vertices, narrowed to float32 as the host receives them.
class TPartBuffer {
public:
    template <class GetX, class GetY>
    void Fill(std::size_t count, GetX x, GetY y) {
        xy_.resize(2 * count);
        for (std::size_t i = 0; i < count; ++i) {
            xy_[2 * i] = static_cast<float>(x(i));
            xy_[2 * i + 1] = static_cast<float>(y(i));
        }
    }
    void HandTo(TTally& tally) const { tally.Take(xy_.data(), xy_.size() / 2); }

private:
    std::vector<float> xy_;
};

// Trailing blanks are padding in a character field, not part of the value.
inline std::size_t TrimmedLength(const char* text) {
    std::size_t n = 0;
    while (text[n]) ++n;
    while (n > 0 && text[n - 1] == ' ') --n;
    return n;
}

}  // namespace bench
