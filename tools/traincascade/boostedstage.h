#pragma once

#include "boostrules.h"
#include "cascade.h"
#include "featurefamily.h"
#include "trainingoptions.h"

#include <ostream>

namespace rastrel::traincascade {

struct StageStatistics {
    int weakCount = 0;
    double hitRate = 0;
    double falseAlarmRate = 0;
};

// Trains one stage by boosting regression trees over the stage's windows (Friedman, Hastie and
// Tibshirani's Gentle, Discrete, Real or Logit AdaBoost), adding trees until the share of
// negatives the stage still accepts drops to -maxFalseAlarmRate or -maxWeakCount trees are made.
// The stage threshold lets -minHitRate of the positives through. Tree nodes index the feature
// list the values were made from. Prints one table row per tree.
class BoostedStageTrainer {
public:
    BoostedStageTrainer(const TrainingOptions& options, const TrainingSamples& samples,
                        const StageFeatureValues& values, std::ostream& log);

    Stage train(StageStatistics& statistics);

private:
    struct Split {
        double score = 0;
        int feature = -1;
        BinSet leftBins;
    };
    struct GrownTree {
        WeakTree tree;
        std::vector<BinSet> nodeLeftBins; // the bins each node sends left, parallel to tree.nodes
    };

    template <class Rule> Stage trainWith(StageStatistics& statistics);
    std::vector<int> trimmedSamples() const;
    template <class Rule> int growNode(std::vector<int>& samples, int depth, GrownTree& grown) const;
    template <class Rule> Split bestSplit(const std::vector<int>& samples) const;
    template <class Rule> double leafValue(const std::vector<int>& samples) const;
    std::vector<float> treeOutputs(const GrownTree& grown) const;
    float stageThreshold() const;

    const TrainingOptions& m_options;
    const TrainingSamples& m_samples;
    const StageFeatureValues& m_bins;
    std::ostream& m_log;
    int m_count;
    int m_positiveCount;
    std::vector<double> m_labels;   // +1 positive, -1 negative
    std::vector<double> m_weights;
    std::vector<double> m_responses; // the value each tree is fitted to
    std::vector<double> m_stageSums; // accumulated in double as the detector does
};

} // namespace rastrel::traincascade
