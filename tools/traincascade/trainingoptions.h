#pragma once

#include <string>
#include <vector>

namespace rastrel::traincascade {

enum class BoostType { Discrete, Real, Logit, Gentle };
enum class HaarMode { Basic, Core, All };
enum class FeatureType { Haar, Lbp };

const char* boostTypeName(BoostType type);
const char* featureTypeName(FeatureType type);
const char* haarModeName(HaarMode mode);

struct TrainingOptions {
    std::string dataFolder;
    std::string sampleFile;
    std::string backgroundList;
    int numPos = 2000;
    bool numPosAuto = false;
    int numNeg = 1000;
    bool numNegAuto = false;
    int numStages = 20;
    int precalcValBufSizeMb = 1024;
    int precalcIdxBufSizeMb = 1024; // accepted for existing scripts: the split search keeps no index tables
    bool baseFormatSave = false;
    double acceptanceRatioBreakValue = -1.0;
    int width = 24;
    int height = 24;
    BoostType boostType = BoostType::Gentle;
    double minHitRate = 0.995;
    double maxFalseAlarmRate = 0.5;
    double weightTrimRate = 0.95;
    int maxDepth = 1;
    int maxWeakCount = 100;
    FeatureType featureType = FeatureType::Haar;
    HaarMode mode = HaarMode::Basic;
    int numThreads = 0; // 0: one per core
    int maxFeatureTableMb = 1024; // the most the window size's feature table may take
};

// Reads "-name value" pairs (and the lone flag -baseFormatSave); throws TrainingError naming the
// offending option.
TrainingOptions parseTrainingOptions(const std::vector<std::string>& arguments);

std::string usageText();

} // namespace rastrel::traincascade
