#pragma once

#include "haarfeature.h"

#include <opencv2/core.hpp>

#include <cstdint>
#include <vector>

// Builds a loop twice on x86-64, once for 256-bit vector registers, and picks the one the
// processor can run when the program starts.
#if defined(__x86_64__) && defined(__GNUC__)
#define RASTREL_WIDE_VECTOR_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define RASTREL_WIDE_VECTOR_CLONES
#endif

namespace rastrel::traincascade {

// Integral images of one grey picture as the detector builds them: sums and squared sums in
// 32-bit integers (wrapping, as the detector's do) and, when tilted features are in use, the
// 45-degree rotated sums. Computing again reuses the memory when the new picture is no larger,
// so that a pyramid's levels, largest first, map no fresh pages.
struct IntegralImages {
    cv::Mat sum;
    cv::Mat squaredSum;
    cv::Mat tiltedSum;

    void compute(const cv::Mat& grey, bool withTilted);
    int stride() const { return static_cast<int>(sum.step1()); }
    const int* sumAt(int x, int y) const { return sum.ptr<int>(y) + x; }
    const int* squaredSumAt(int x, int y) const { return squaredSum.ptr<int>(y) + x; }
    const int* tiltedAt(int x, int y) const { return tiltedSum.empty() ? nullptr : tiltedSum.ptr<int>(y) + x; }

private:
    std::vector<int> m_sumStorage;
    std::vector<int> m_squaredSumStorage;
    std::vector<int> m_tiltedStorage;
};

// The factor the detector multiplies every feature value of a window by: one over the spread of
// the pixel values inside the window less its one-pixel border. Returns false for windows the
// detector skips because they are nearly flat; such a window never reaches a stage.
bool windowNormFactor(const int* sum, const int* squaredSum, int stride, int width, int height, float& factor);

// A feature's rectangle corners as offsets from the window's corner in an integral image of one
// stride, evaluated in the detector's order and precision.
class FeatureOffsets {
public:
    FeatureOffsets(const HaarFeature& feature, int stride);

    bool tilted() const { return m_tilted; }

    float rawValue(const int* sum, const int* tilted) const
    {
        const int* base = m_tilted ? tilted : sum;
        float value = m_weights[0] * rectSum(base, 0) + m_weights[1] * rectSum(base, 1);
        if (m_weights[2] != 0.0f)
            value += m_weights[2] * rectSum(base, 2);
        return value;
    }

    // The feature on `count` windows whose integrals lie position by position: the integral value
    // at offset p of window i is at integrals[p * count + i]. Same arithmetic as rawValue, but
    // streaming through memory instead of jumping between windows.
    void valuesOf(const int* integrals, int count, const float* normFactors, float* out) const;

private:
    float rectSum(const int* base, int rect) const
    {
        const int* o = m_offsets[rect];
        // Integrals wrap around like the detector's; the difference of the four corners is exact.
        const auto sum = static_cast<std::uint32_t>(base[o[0]]) - static_cast<std::uint32_t>(base[o[1]])
                       - static_cast<std::uint32_t>(base[o[2]]) + static_cast<std::uint32_t>(base[o[3]]);
        return static_cast<float>(static_cast<int>(sum));
    }

    int m_offsets[3][4] = {};
    float m_weights[3] = {};
    bool m_tilted = false;
};

std::vector<FeatureOffsets> compileFeatures(const std::vector<HaarFeature>& features, int stride);

// How the detector looks at a window. Haar features see it normalised: scaled by one over its
// spread, and skipped when nearly flat. LBP codes compare raw sums, so every window counts.
enum class WindowForm { Normalised, Raw };

// The windows of one training stage, kept as their integral images.
class TrainingSamples {
public:
    TrainingSamples(int width, int height, bool withTilted, WindowForm form = WindowForm::Normalised);

    // Adds the window unless the detector would skip it as flat (normalised windows only); returns
    // whether it was added.
    bool add(const std::uint8_t* pixels, bool positive);
    void removeLast();
    void clear();

    // All windows' integrals position by position (see FeatureOffsets::valuesOf): sums, then, when
    // kept, tilted sums.
    std::vector<int> positionMajorSums() const { return positionMajor(m_sums); }
    std::vector<int> positionMajorTilted() const { return positionMajor(m_tilted); }
    const float* normFactors() const { return m_normFactors.data(); }

    int size() const { return static_cast<int>(m_labels.size()); }
    int stride() const { return m_width + 1; }
    bool isPositive(int i) const { return m_labels[i] != 0; }
    float normFactor(int i) const { return m_normFactors[i]; }
    const int* sum(int i) const { return m_sums.data() + size_t(i) * m_integralArea; }
    const int* tilted(int i) const { return m_withTilted ? m_tilted.data() + size_t(i) * m_integralArea : nullptr; }
    float featureValue(const FeatureOffsets& feature, int i) const
    {
        return feature.rawValue(sum(i), tilted(i)) * m_normFactors[i];
    }

private:
    bool prepare(const std::uint8_t* pixels, float& factor);
    std::vector<int> positionMajor(const std::vector<int>& windowMajor) const;

    int m_width;
    int m_height;
    bool m_withTilted;
    WindowForm m_form;
    size_t m_integralArea;
    IntegralImages m_scratch;
    std::vector<int> m_sums;
    std::vector<int> m_tilted;
    std::vector<float> m_normFactors;
    std::vector<std::uint8_t> m_labels;
};

} // namespace rastrel::traincascade
