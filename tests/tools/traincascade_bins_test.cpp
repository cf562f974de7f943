/*
 * Checks FeatureBins on synthetic 12 × 12 windows, with one byte per window for each compiled Haar
 * feature. One test builds the bins twice: once fully kept in storage an earlier object had
 * filled, and once with a limit under which fewer than half the features stay cached. It requires
 * the same bytes either way. The other test requires the bins to keep the order of the feature
 * values, and threshold(f, cut) to split the values exactly where the bins split.
 */
#include "featurebins.h"
#include "haarfeature.h"
#include "windowevaluation.h"

#include <gtest/gtest.h>

#include <opencv2/core.hpp>

#include <cstring>

using namespace rastrel::traincascade;

namespace {

constexpr int kSide = 12;

// Windows of noise over a gradient, so that features spread their values; a count that is no
// multiple of the vector width, so that the last windows take the padded path.
TrainingSamples someWindows(int count)
{
    TrainingSamples samples(kSide, kSide, false);
    // A fixed seed of 7, so every call with the same count gives the same windows.
    cv::RNG random(7);
    cv::Mat window(kSide, kSide, CV_8U);
    while (samples.size() < count) {
        // uniform excludes its upper bound, so the slope runs from −12 to 12. For example, slope
        // 12 at x = 11, y = 0 gives 128 + 132 = 260 before noise, and saturate_cast clamps it to
        // 255.
        const int slope = random.uniform(-12, 13);
        for (int y = 0; y < kSide; ++y) {
            for (int x = 0; x < kSide; ++x)
                window.at<std::uint8_t>(y, x) = cv::saturate_cast<std::uint8_t>(128 + slope * (x - y) + random.uniform(-40, 41));
        }
        // The flag is true for windows 0, 3, 6 and so on.
        samples.add(window.ptr<std::uint8_t>(), samples.size() % 3 == 0);
    }
    return samples;
}

} // namespace

TEST(FeatureBins, RecomputedBinsEqualTheKeptOnes)
{
    const TrainingSamples samples = someWindows(203);
    const std::vector<FeatureOffsets> features =
        compileFeatures(generateHaarFeatures(kSide, kSide, HaarMode::Basic), samples.stride());
    // The kept bins go into storage an earlier stage, with other windows, filled before.
    std::vector<std::uint8_t> reused, fresh;
    {
        // The braces destroy this object before kept is built on the same storage, so kept must
        // not reuse its old bytes for the other 251 windows.
        const FeatureBins earlier(features, someWindows(251), size_t(1) << 30, reused);
        ASSERT_EQ(earlier.cachedFeatureCount(), earlier.featureCount());
    }
    const FeatureBins kept(features, samples, size_t(1) << 30, reused);
    // A limit of windows × features / 3 on fresh storage. The check below requires fewer than half
    // the features to stay cached.
    const FeatureBins mostRecomputed(features, samples, size_t(samples.size()) * features.size() / 3, fresh);
    ASSERT_EQ(kept.cachedFeatureCount(), kept.featureCount());
    ASSERT_LT(mostRecomputed.cachedFeatureCount(), kept.featureCount() / 2);

    std::vector<std::uint8_t> scratchKept, scratchRecomputed;
    for (int f = 0; f < kept.featureCount(); ++f) {
        const std::uint8_t* a = kept.bins(f, scratchKept);
        const std::uint8_t* b = mostRecomputed.bins(f, scratchRecomputed);
        // Only the first samples.size() bytes are compared, one for each window.
        ASSERT_EQ(std::memcmp(a, b, size_t(samples.size())), 0) << "feature " << f;
    }
}

TEST(FeatureBins, BinsFollowTheValuesAndThresholdsSplitThemAsTheBinsDo)
{
    const TrainingSamples samples = someWindows(203);
    const std::vector<FeatureOffsets> features =
        compileFeatures(generateHaarFeatures(kSide, kSide, HaarMode::Basic), samples.stride());
    std::vector<std::uint8_t> storage;
    const FeatureBins bins(features, samples, size_t(1) << 30, storage);
    std::vector<std::uint8_t> scratch;
    // Every 97th feature is checked, because the pairwise loop costs 203 × 203 comparisons per
    // feature.
    for (int f = 0; f < bins.featureCount(); f += 97) {
        const std::uint8_t* featureBins = bins.bins(f, scratch);
        std::vector<float> values(size_t(samples.size()));
        for (int i = 0; i < samples.size(); ++i)
            values[size_t(i)] = samples.featureValue(features[size_t(f)], i);
        int lowest = 255, highest = 0;
        for (int i = 0; i < samples.size(); ++i) {
            lowest = std::min<int>(lowest, featureBins[i]);
            highest = std::max<int>(highest, featureBins[i]);
            for (int j = 0; j < samples.size(); ++j) {
                // A strictly smaller value must never get a higher bin. Equal values are not
                // compared.
                if (values[size_t(i)] < values[size_t(j)]) {
                    ASSERT_LE(featureBins[i], featureBins[j]) << "feature " << f;
                }
            }
        }
        // A spread wider than 100 of the 256 bins shows that the values are not squeezed into a
        // few bins.
        EXPECT_GT(highest - lowest, 100) << "feature " << f << " uses few of the 256 bins";
        // The cuts run from lowest + 1 in steps of 17. For cut 40, a window in bin 39 must fall
        // below the threshold and one in bin 40 must not.
        for (int cut = lowest + 1; cut <= highest; cut += 17) {
            const float threshold = bins.threshold(f, cut);
            for (int i = 0; i < samples.size(); ++i)
                ASSERT_EQ(values[size_t(i)] < threshold, featureBins[i] < cut) << "feature " << f << " cut " << cut;
        }
    }
}
