#include "featurefamily.h"

#include "featurebins.h"
#include "haarfeature.h"
#include "lbpcodes.h"
#include "lbpfeature.h"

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
        const bool withTilted = m_mode == HaarMode::All || cascade.usesTiltedFeatures();
        return TrainingSamples(cascade.width, cascade.height, withTilted, WindowForm::Normalised);
    }

    std::unique_ptr<StageFeatureValues> stageValues(const TrainingSamples& samples, size_t bufferBytes) const override
    {
        return std::make_unique<FeatureBins>(m_offsets, samples, bufferBytes);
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

    std::unique_ptr<StageFeatureValues> stageValues(const TrainingSamples& samples, size_t bufferBytes) const override
    {
        return std::make_unique<LbpCodes>(m_offsets, samples, bufferBytes);
    }

    void appendStage(Cascade& cascade, const Stage& stage) const override { cascade.appendStage(stage, m_features); }

private:
    std::vector<LbpFeature> m_features;
    std::vector<LbpOffsets> m_offsets;
};

} // namespace

std::unique_ptr<FeatureFamily> makeFeatureFamily(const TrainingOptions& options)
{
    if (options.featureType == FeatureType::Lbp)
        return std::make_unique<LbpFamily>(options);
    return std::make_unique<HaarFamily>(options);
}

} // namespace rastrel::traincascade
