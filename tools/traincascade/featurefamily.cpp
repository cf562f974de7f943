/*
 * Builds one of two feature families from the training options: Haar or LBP. Each family generates
 * every feature that fits the window and turns it into offsets, using width + 1 as the row length.
 * For each stage it supplies an empty set of windows, then the binned values of its features on
 * those windows. That is FeatureBins for Haar and LbpCodes for LBP, both in caller-owned storage
 * that keptFeatureCount and binStorage size.
 */
#include "featurefamily.h"

#include "featurebins.h"
#include "haarfeature.h"
#include "lbpcodes.h"
#include "lbpfeature.h"

#include <algorithm>

namespace rastrel::traincascade {

namespace {

class HaarFamily : public FeatureFamily {
public:
    explicit HaarFamily(const TrainingOptions& options)
        : m_mode(options.mode),
          m_features(generateHaarFeatures(options.width, options.height, options.mode)),
          m_offsets(compileFeatures(m_features, options.width + 1))
    {
    }

    int featureCount() const override { return static_cast<int>(m_features.size()); }

    TrainingSamples stageSamples(const Cascade& cascade) const override
    {
        // Tilted sums are kept when the mode allows tilted features or the cascade's existing
        // stages already use them; otherwise windows skip them.
        const bool withTilted = m_mode == HaarMode::All || cascade.usesTiltedFeatures();
        return TrainingSamples(cascade.width, cascade.height, withTilted, WindowForm::Normalised);
    }

    std::unique_ptr<StageFeatureValues> stageValues(const TrainingSamples& samples, size_t bufferBytes,
                                                    std::vector<std::uint8_t>& storage) const override
    {
        return std::make_unique<FeatureBins>(m_offsets, samples, bufferBytes, storage);
    }

    void appendStage(Cascade& cascade, const Stage& stage) const override { cascade.appendStage(stage, m_features); }

private:
    HaarMode m_mode;
    std::vector<HaarFeature> m_features;
    std::vector<FeatureOffsets> m_offsets;
};

class LbpFamily : public FeatureFamily {
public:
    explicit LbpFamily(const TrainingOptions& options)
        : m_features(generateLbpFeatures(options.width, options.height))
    {
        m_offsets.reserve(m_features.size());
        for (const LbpFeature& feature : m_features)
            m_offsets.emplace_back(feature, options.width + 1);
    }

    int featureCount() const override { return static_cast<int>(m_features.size()); }

    TrainingSamples stageSamples(const Cascade& cascade) const override
    {
        return TrainingSamples(cascade.width, cascade.height, false, WindowForm::Raw);
    }

    std::unique_ptr<StageFeatureValues> stageValues(const TrainingSamples& samples, size_t bufferBytes,
                                                    std::vector<std::uint8_t>& storage) const override
    {
        return std::make_unique<LbpCodes>(m_offsets, samples, bufferBytes, storage);
    }

    void appendStage(Cascade& cascade, const Stage& stage) const override { cascade.appendStage(stage, m_features); }

private:
    std::vector<LbpFeature> m_features;
    std::vector<LbpOffsets> m_offsets;
};

} // namespace

int keptFeatureCount(size_t featureCount, int sampleCount, size_t bufferBytes)
{
    // The floor of one avoids dividing by zero when there are no samples. For example, 2000
    // windows and a 1,000,000-byte buffer keep 500 features, or fewer if the family has fewer.
    const size_t perFeature = std::max<size_t>(1, size_t(sampleCount));
    return static_cast<int>(std::min(featureCount, bufferBytes / perFeature));
}

std::uint8_t* binStorage(std::vector<std::uint8_t>& storage, int featureCount, int sampleCount)
{
    // Both factors are widened before multiplying, so a large feature count times sample count
    // cannot overflow int.
    const size_t needed = size_t(featureCount) * size_t(sampleCount);
    if (storage.size() < needed) {
        // The earlier bins are not needed: let go of them first rather than copy them over.
        storage.clear();
        // clear alone keeps the capacity; asking to shrink first lets the old block go before the
        // larger one is allocated.
        storage.shrink_to_fit();
        storage.resize(needed);
    }
    return storage.data();
}

std::unique_ptr<FeatureFamily> makeFeatureFamily(const TrainingOptions& options)
{
    // Any feature type other than Lbp gets the Haar family.
    if (options.featureType == FeatureType::Lbp)
        return std::make_unique<LbpFamily>(options);
    return std::make_unique<HaarFamily>(options);
}

} // namespace rastrel::traincascade
