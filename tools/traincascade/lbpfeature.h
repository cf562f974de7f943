#pragma once

#include <cstdint>
#include <vector>

namespace rastrel::traincascade {

// A multi-block local binary pattern: a 3 x 3 grid of blockWidth x blockHeight blocks whose
// top-left corner is (x, y). Its value is an 8-bit code, one bit per outer block, set when that
// block's pixel sum reaches the centre block's.
struct LbpFeature {
    int x = 0;
    int y = 0;
    int blockWidth = 0;
    int blockHeight = 0;
    bool operator==(const LbpFeature&) const = default;
};

// Every grid that fits a width x height window, at every position and block size.
std::vector<LbpFeature> generateLbpFeatures(int width, int height);

// True when the whole grid lies inside the window; safe for any values read from a file.
bool fitsWindow(const LbpFeature& feature, int width, int height);

// The grid's sixteen corners as offsets from the window's corner in an integral image of one
// stride, giving the code exactly as the detector computes it.
class LbpOffsets {
public:
    LbpOffsets(const LbpFeature& feature, int stride);

    int code(const int* sum) const
    {
        auto block = [&](int a, int b, int c, int d) {
            return static_cast<int>(static_cast<std::uint32_t>(sum[m_offsets[a]])
                                    - static_cast<std::uint32_t>(sum[m_offsets[b]])
                                    - static_cast<std::uint32_t>(sum[m_offsets[c]])
                                    + static_cast<std::uint32_t>(sum[m_offsets[d]]));
        };
        return codeOf(block);
    }

    // The code on `count` windows whose integrals lie position by position: the integral value at
    // offset p of window i is at integrals[p * count + i].
    void codesOf(const int* integrals, int count, std::uint8_t* out) const;

private:
    // Corners are numbered row by row, four to a row; the bits run clockwise from the top-left block.
    template <class BlockSum>
    static int codeOf(const BlockSum& block)
    {
        const int centre = block(5, 6, 9, 10);
        return (block(0, 1, 4, 5) >= centre ? 128 : 0) | (block(1, 2, 5, 6) >= centre ? 64 : 0)
             | (block(2, 3, 6, 7) >= centre ? 32 : 0) | (block(6, 7, 10, 11) >= centre ? 16 : 0)
             | (block(10, 11, 14, 15) >= centre ? 8 : 0) | (block(9, 10, 13, 14) >= centre ? 4 : 0)
             | (block(8, 9, 12, 13) >= centre ? 2 : 0) | (block(4, 5, 8, 9) >= centre ? 1 : 0);
    }

    int m_offsets[16] = {};
};

} // namespace rastrel::traincascade
