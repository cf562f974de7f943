#pragma once

#include "cascade.h"
#include "trainingoptions.h"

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
