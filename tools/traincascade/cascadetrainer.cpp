/*
 * Trains a cascade stage by stage. It sizes the positive and negative counts, resumes from the
 * stage files in the -data folder, and then handles each missing stage in turn: it gathers
 * positives the current cascade accepts, mines negatives it wrongly accepts, trains a boosted
 * stage and saves it. CascadeTrainer holds the options, which resolveSampleCounts may change, and
 * m_cascade, which resumeStages and each trained stage extend; every later step reads it. run
 * fixes the order: counts before the negative-window check, resume before training, and after each
 * stage the stage file before cascade.xml. The free functions work out how many samples the sample
 * file must hold when each stage may drop some.
 */
#include "cascadetrainer.h"

#include "boostedstage.h"
#include "cascadefile.h"
#include "featurefamily.h"
#include "negativeminer.h"
#include "samplefile.h"
#include "trainingbudget.h"
#include "trainingerror.h"
#include "windowevaluation.h"
#include "training/stagesummary.h"

#include <opencv2/core/utility.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>

namespace rastrel::traincascade {

namespace {

namespace fs = std::filesystem;

// A stage's threshold may reject up to (1 - minHitRate) of its positives; one more covers the
// replacements that an earlier stage turns down.
long long dropsPerStage(int numPos, double minHitRate)
{
    // Example: numPos 1000 at minHitRate 0.995 gives ceil(995) = 995, so 1000 - 995 + 1 = 6 drops
    // per stage. The 1e-9 keeps a product that rounding error puts a hair above a whole number
    // from costing one extra kept positive.
    return numPos - static_cast<long long>(std::ceil(minHitRate * numPos - 1e-9)) + 1;
}

std::string formatted(const char* format, double value)
{
    // Sized for the single formatted number; snprintf truncates anything longer.
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

} // namespace

void ditherPositive(std::uint8_t* pixels, size_t count, std::uint64_t sampleIndex)
{
    // The state is seeded from the sample index alone, so sample i gets the same noise each time
    // fillPositives rereads it in a later stage.
    std::uint64_t state = 0x9E3779B97F4A7C15ull * (sampleIndex + 1);
    for (size_t i = 0; i < count; ++i) {
        state = state * 6364136223846793005ull + 1442695040888963407ull; // Knuth's MMIX step
        // The high bits of the state, taken modulo 2 * kPositiveDither + 1 and shifted down, give
        // an offset from -kPositiveDither to kPositiveDither; the clamp keeps each pixel within 0
        // to 255.
        const int offset = static_cast<int>((state >> 33) % (2 * kPositiveDither + 1)) - kPositiveDither;
        pixels[i] = static_cast<std::uint8_t>(std::clamp(pixels[i] + offset, 0, 255));
    }
}

long long positivesNeeded(int numPos, int stages, double minHitRate)
{
    // Example: numPos 1000 over 20 stages at minHitRate 0.995 needs 1000 + 19 * 6 = 1114 samples.
    // The first stage takes numPos, and each later stage may need up to dropsPerStage more.
    return numPos + static_cast<long long>(stages - 1) * dropsPerStage(numPos, minHitRate);
}

// Binary search for the largest numPos whose positivesNeeded fits in available. positivesNeeded
// grows strictly with numPos, so the fitting counts form a prefix. The middle rounds up so that
// low = middle always makes progress. The result is 0 when no count above zero fits.
int largestFittingPositiveCount(int available, int stages, double minHitRate)
{
    int low = 0, high = available;
    while (low < high) {
        const int middle = low + (high - low + 1) / 2;
        if (positivesNeeded(middle, stages, minHitRate) <= available)
            low = middle;
        else
            high = middle - 1;
    }
    return low;
}

CascadeTrainer::CascadeTrainer(TrainingOptions options, std::ostream& out) : m_options(std::move(options)), m_out(out)
{
    // The cascade starts empty with the run's window and feature type; resumeStages and run add
    // stages to it.
    m_cascade.featureType = m_options.featureType;
    m_cascade.width = m_options.width;
    m_cascade.height = m_options.height;
}

void CascadeTrainer::resolveSampleCounts(const SampleFile& sampleFile)
{
    const int available = sampleFile.count();
    const int largest = largestFittingPositiveCount(available, m_options.numStages, m_options.minHitRate);
    // With numPos auto, the largest count the file can feed through every stage is taken. An
    // explicit numPos is only checked, and the error names the largest count that fits.
    if (m_options.numPosAuto) {
        if (largest == 0)
            throw TrainingError("The sample file \"" + m_options.sampleFile + "\" holds too few samples to train "
                                + std::to_string(m_options.numStages) + " stages.");
        m_options.numPos = largest;
    } else {
        const long long needed = positivesNeeded(m_options.numPos, m_options.numStages, m_options.minHitRate);
        if (needed > available) {
            throw TrainingError(
                "-numPos " + std::to_string(m_options.numPos) + " over " + std::to_string(m_options.numStages)
                + " stages at -minHitRate " + formatted("%g", m_options.minHitRate) + " needs up to "
                + std::to_string(needed) + " samples (each stage may drop "
                + std::to_string(dropsPerStage(m_options.numPos, m_options.minHitRate)) + "), but \""
                + m_options.sampleFile + "\" holds " + std::to_string(available)
                + ". The largest -numPos that fits is " + std::to_string(largest)
                + "; or make more samples, or use -numPos auto.");
        }
    }
    // numNeg auto depends on the final numPos, so it is set only after numPos is settled.
    if (m_options.numNegAuto)
        m_options.numNeg = 2 * m_options.numPos;
}

void CascadeTrainer::printParameters() const
{
    m_out << "PARAMETERS:\n"
          << "cascadeDirName: " << m_options.dataFolder << '\n'
          << "vecFileName: " << m_options.sampleFile << '\n'
          << "bgFileName: " << m_options.backgroundList << '\n'
          << "numPos: " << m_options.numPos << '\n'
          << "numNeg: " << m_options.numNeg << '\n'
          << "numStages: " << m_options.numStages << '\n'
          << "precalcValBufSize[Mb] : " << m_options.precalcValBufSizeMb << '\n'
          << "precalcIdxBufSize[Mb] : " << m_options.precalcIdxBufSizeMb << '\n'
          << "acceptanceRatioBreakValue : " << m_options.acceptanceRatioBreakValue << '\n'
          << "stageType: BOOST\n"
          << "featureType: " << featureTypeName(m_options.featureType) << '\n'
          << "sampleWidth: " << m_options.width << '\n'
          << "sampleHeight: " << m_options.height << '\n'
          << "boostType: " << boostTypeName(m_options.boostType) << '\n'
          << "minHitRate: " << m_options.minHitRate << '\n'
          << "maxFalseAlarmRate: " << m_options.maxFalseAlarmRate << '\n'
          << "weightTrimRate: " << m_options.weightTrimRate << '\n'
          << "maxDepth: " << m_options.maxDepth << '\n'
          << "maxWeakCount: " << m_options.maxWeakCount << '\n'
          << "mode: " << haarModeName(m_options.mode) << '\n'
          << "numThreads: " << m_options.numThreads << '\n'
          << "Saving in the " << (savesOldFormat() ? "old" : "current") << " cascade format"
          << (m_options.baseFormatSave && !savesOldFormat() ? " (the old one holds only Haar features)" : "")
          << std::endl;
}

void CascadeTrainer::resumeStages()
{
    const fs::path folder(m_options.dataFolder);
    const fs::path parameters = folder / "params.xml";
    // Stage files count only when stage0.xml exists; then params.xml, if present, must match this
    // run before any stage is loaded.
    const bool hasStages = fs::exists(folder / "stage0.xml");
    if (hasStages && fs::exists(parameters))
        checkParametersFile(parameters.string(), m_options);
    // Loads stage0.xml, stage1.xml and so on up to numStages, stopping at the first missing file,
    // so a gap ends the resume there. Each file must be a single stage for this window and feature
    // type; appendStage re-indexes its features into m_cascade.
    for (int stage = 0; hasStages && stage < m_options.numStages; ++stage) {
        const fs::path stagePath = folder / ("stage" + std::to_string(stage) + ".xml");
        if (!fs::exists(stagePath))
            break;
        Cascade stored = readCascadeFile(stagePath.string());
        if (stored.width != m_options.width || stored.height != m_options.height || stored.stages.size() != 1
            || stored.featureType != m_options.featureType) {
            throw TrainingError("\"" + stagePath.string() + "\" does not hold one stage for " + std::to_string(m_options.width)
                                + " x " + std::to_string(m_options.height) + " windows with "
                                + featureTypeName(m_options.featureType)
                                + " features. Use an empty -data folder or the earlier parameters.");
        }
        if (stored.featureType == FeatureType::Lbp)
            m_cascade.appendStage(stored.stages.front(), stored.lbpFeatures);
        else
            m_cascade.appendStage(stored.stages.front(), stored.features);
    }
    if (!m_cascade.stages.empty())
        m_out << "Resuming after the " << m_cascade.stages.size() << " stages found in " << folder.string() << std::endl;
    // params.xml is rewritten after the check, so later resumes compare against this run's
    // settings.
    writeParametersFile(parameters.string(), m_options);
}

void CascadeTrainer::writeCascade() const
{
    const std::string path = (fs::path(m_options.dataFolder) / "cascade.xml").string();
    if (savesOldFormat())
        writeOldFormatCascadeFile(path, m_cascade);
    else
        writeCascadeFile(path, m_cascade, m_options);
}

int CascadeTrainer::fillPositives(SampleFile& sampleFile, TrainingSamples& samples, int stage)
{
    // The evaluator applies the finished stages, so each new stage trains only on positives that
    // every earlier stage still accepts.
    const CascadeEvaluator evaluator(m_cascade, samples.stride());
    std::vector<std::uint8_t> pixels(size_t(m_options.width) * m_options.height);
    const int reportEvery = std::max(1, m_options.numPos / 10);
    int found = 0, flat = 0, consumed = 0;
    // Reading restarts at sample 0 for every stage. consumed counts every sample read, including
    // those refused as flat or rejected, and the loop stops at the end of the file.
    while (found < m_options.numPos && consumed < sampleFile.count()) {
        sampleFile.read(consumed, pixels.data());
        // Dithering by the file index gives a reread sample the same pixels in every stage.
        ditherPositive(pixels.data(), pixels.size(), std::uint64_t(consumed));
        ++consumed;
        // add refuses a window the detector would skip as flat, and that sample stays out of the
        // set.
        if (!samples.add(pixels.data(), true)) {
            ++flat;
            continue;
        }
        const int last = samples.size() - 1;
        // The sample is added before the test because the evaluator reads its integral images and
        // norm factor from samples; a rejected sample is taken back out.
        if (!evaluator.accepts(samples.sum(last), samples.tilted(last), samples.normFactor(last))) {
            samples.removeLast();
            continue;
        }
        ++found;
        // Progress appears about every tenth of numPos; the final count is printed once after the
        // loop.
        if (found % reportEvery == 0 && found < m_options.numPos)
            m_out << "POS current samples: " << found << std::endl;
    }
    m_out << "POS current samples: " << found << std::endl;
    if (found < m_options.numPos) {
        throw TrainingError(
            "Stage " + std::to_string(stage) + " needs " + std::to_string(m_options.numPos)
            + " positive samples that the stages so far accept, but only " + std::to_string(found) + " of the "
            + std::to_string(sampleFile.count()) + " samples in \"" + m_options.sampleFile + "\" pass ("
            + std::to_string(flat) + " are too flat for the detector to look at). "
            + (found > 0 ? "Lower -numPos to " + std::to_string(std::max(1, found - found / 20))
                               + " or less, make more samples, or raise -minHitRate."
                         : std::string("Make samples that show the object with some contrast."))
            + (stage > 0 ? " The " + std::to_string(stage) + " finished stages are kept in cascade.xml." : ""));
    }
    // run prints consumed beside numPos.
    return consumed;
}

void CascadeTrainer::run()
{
    using Clock = std::chrono::steady_clock;
    cv::setNumThreads(m_options.numThreads);
    // The memory budget check and the folder creation come before any sample is read.
    checkFeatureTableBudget(m_options);
    std::error_code error;
    fs::create_directories(m_options.dataFolder, error);
    if (error || !fs::is_directory(m_options.dataFolder))
        throw TrainingError("Cannot create the -data folder \"" + m_options.dataFolder + "\".");

    SampleFile sampleFile(m_options.sampleFile, m_options.width, m_options.height);
    // This must precede the window check below, since numNeg auto depends on the resolved numPos.
    resolveSampleCounts(sampleFile);
    NegativeMiner miner(readBackgroundList(m_options.backgroundList, m_options.width, m_options.height, m_out),
                        m_options.width, m_options.height);
    if (miner.totalWindows() < std::uint64_t(m_options.numNeg)) {
        throw TrainingError("The " + std::to_string(miner.imageCount()) + " background images hold only "
                            + std::to_string(miner.totalWindows()) + " windows, fewer than -numNeg "
                            + std::to_string(m_options.numNeg) + ". Add larger or more background images.");
    }
    printParameters();
    resumeStages();
    // Resuming may already have completed the cascade; then only cascade.xml is rewritten.
    if (static_cast<int>(m_cascade.stages.size()) >= m_options.numStages) {
        writeCascade();
        m_out << "All " << m_options.numStages << " stages were already trained; cascade.xml is written." << std::endl;
        return;
    }

    const std::unique_ptr<FeatureFamily> family = makeFeatureFamily(m_options);
    m_out << "Number of unique features given windowSize [" << m_options.width << "," << m_options.height
          << "] : " << family->featureCount() << std::endl;
    // Example: maxFalseAlarmRate 0.5 over 20 stages gives 0.5^20, about 9.5e-7, the overall rate
    // that ends training early.
    const double requiredFalseAlarmRate = std::pow(m_options.maxFalseAlarmRate, m_options.numStages);
    const size_t binBufferBytes = keptBinBytes(m_options);
    std::vector<std::uint8_t> binStorage; // every stage's kept bins, in the same memory

    for (int stage = static_cast<int>(m_cascade.stages.size()); stage < m_options.numStages; ++stage) {
        const auto stageStart = Clock::now();
        m_out << "\n===== TRAINING " << stage << "-stage =====" << std::endl;
        // Each stage starts a fresh sample set laid out for the current cascade. Positives go in
        // first, then the miner adds negatives to the same set.
        TrainingSamples samples = family->stageSamples(m_cascade);
        const int consumed = fillPositives(sampleFile, samples, stage);
        m_out << "POS count : consumed   " << m_options.numPos << " : " << consumed << std::endl;

        const NegativeMiner::Result mined =
            miner.mine(m_cascade, m_options.numNeg, requiredFalseAlarmRate, samples,
                       [&](int found) { m_out << "NEG current samples: " << found << std::endl; });
        const double acceptanceRatio = mined.acceptanceRatio();
        m_out << "NEG count : acceptanceRatio    " << mined.found << " : " << formatted("%.8g", acceptanceRatio)
              << std::endl;
        // When the acceptance ratio reaches the goal, or the miner reports belowGoal, the loop
        // ends before training this stage.
        if (acceptanceRatio <= requiredFalseAlarmRate || mined.belowGoal) {
            m_out << "The required false alarm rate " << requiredFalseAlarmRate
                  << " is reached; no further stage is needed." << std::endl;
            break;
        }
        if (mined.found < m_options.numNeg) {
            throw TrainingError(
                "Ran out of negatives in stage " + std::to_string(stage) + ": found " + std::to_string(mined.found)
                + " of the " + std::to_string(m_options.numNeg) + " windows needed after going "
                + std::to_string(miner.roundsBegun()) + " times over all of the about "
                + std::to_string(miner.totalWindows()) + " windows of the " + std::to_string(miner.imageCount())
                + " background images; the stages so far reject the rest. Add more background images (pictures "
                "without the object, like the scenes it appears in), or lower -numNeg, or train fewer stages."
                + (stage > 0 ? " The " + std::to_string(stage) + " finished stages are kept in cascade.xml." : ""));
        }
        // A negative break value turns this check off.
        if (m_options.acceptanceRatioBreakValue >= 0 && acceptanceRatio < m_options.acceptanceRatioBreakValue) {
            m_out << "The acceptance ratio fell below -acceptanceRatioBreakValue "
                  << m_options.acceptanceRatioBreakValue << "; training stops here to avoid overtraining." << std::endl;
            break;
        }

        const auto binsStart = Clock::now();
        // The same binStorage is passed for every stage, so the kept bins reuse one buffer.
        const std::unique_ptr<StageFeatureValues> values = family->stageValues(samples, binBufferBytes, binStorage);
        const double binSeconds = std::chrono::duration<double>(Clock::now() - binsStart).count();
        m_out << "Precalculation time: " << formatted("%.2f", binSeconds) << " s ("
              << values->cachedFeatureCount() << " of " << values->featureCount() << " features kept)" << std::endl;

        StageStatistics statistics;
        const Stage trained = BoostedStageTrainer(m_options, samples, *values, m_out).train(statistics);
        family->appendStage(m_cascade, trained);
        // The stage file is written before cascade.xml, so a run stopped between the two still
        // resumes with this stage.
        writeStageFile((fs::path(m_options.dataFolder) / ("stage" + std::to_string(stage) + ".xml")).string(),
                       m_cascade, stage, m_options);
        writeCascade();
        const double seconds = std::chrono::duration<double>(Clock::now() - stageStart).count();
        m_out << stageSummaryLine({stage, statistics.weakCount, statistics.hitRate, statistics.falseAlarmRate,
                                   acceptanceRatio, seconds})
              << std::endl;
    }
    // Written again after the loop, which also covers the exits by break.
    writeCascade();
    m_out << "Cascade of " << m_cascade.stages.size() << " stages written to "
          << (fs::path(m_options.dataFolder) / "cascade.xml").string() << std::endl;
}

} // namespace rastrel::traincascade
