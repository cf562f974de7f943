#pragma once

#include "cascade.h"
#include "trainingoptions.h"

#include <cstddef>
#include <cstdint>
#include <ostream>

namespace rastrel::traincascade {

class NegativeMiner;
class SampleFile;
class TrainingSamples;

// Largest -numPos whose refills over `stages` stages fit in `available` samples when each stage
// may drop up to (1 - minHitRate) of them and one more; 0 when not even one fits.
int largestFittingPositiveCount(int available, int stages, double minHitRate);
// Samples a run with `numPos` positives may consume over `stages` stages.
long long positivesNeeded(int numPos, int stages, double minHitRate);

// Generated samples hold regions of exactly equal pixels, which no photographed, resized and
// compressed object repeats; a stage that learns "these pixels are equal" rejects every real
// object. Each positive therefore gets a fixed dither of up to kPositiveDither grey levels per
// pixel, the same for the same sample index on every run, so that training stays reproducible.
constexpr int kPositiveDither = 5;
void ditherPositive(std::uint8_t* pixels, size_t count, std::uint64_t sampleIndex);

// The whole training run: checks the inputs, resumes from the stages already in the data folder,
// then trains the remaining stages, each on positives the cascade so far accepts and on negatives
// it wrongly accepts. After every stage it writes stageN.xml and cascade.xml, so an interrupted or
// failed run keeps what it finished. Progress goes to `out` in lines a log window can follow.
class CascadeTrainer {
public:
    CascadeTrainer(TrainingOptions options, std::ostream& out);

    void run();

private:
    void resolveSampleCounts(const SampleFile& sampleFile);
    void printParameters() const;
    void resumeStages();
    void writeCascade() const;
    bool savesOldFormat() const { return m_options.baseFormatSave && m_options.featureType == FeatureType::Haar; }
    int fillPositives(SampleFile& sampleFile, TrainingSamples& samples, int stage);

    TrainingOptions m_options;
    std::ostream& m_out;
    Cascade m_cascade;
};

} // namespace rastrel::traincascade
