// The trainer's bounds: the feature table's memory budget, the image-pixel limit on background
// pictures, and negatives that last beyond one pass over the windows.
#include "cascade.h"
#include "cascadetrainer.h"
#include "haarfeature.h"
#include "negativeminer.h"
#include "trainingbudget.h"
#include "trainingerror.h"
#include "windowevaluation.h"

#include "support/programrun.h"

#include <gtest/gtest.h>

#include <opencv2/imgcodecs.hpp>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <numeric>
#include <sstream>

using namespace rastrel::traincascade;
namespace testdata = rastrel::testdata;
namespace fs = std::filesystem;

namespace {

class Folder {
public:
    Folder()
    {
        std::string pattern = (fs::temp_directory_path() / "traincascade-limits-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            throw std::runtime_error("mkdtemp failed");
        m_path = pattern;
    }
    ~Folder() { fs::remove_all(m_path); }
    std::string operator/(const std::string& name) const { return (m_path / name).string(); }

private:
    fs::path m_path;
};

cv::Mat noise(int width, int height, int seed)
{
    cv::Mat picture(height, width, CV_8U);
    cv::RNG random(seed);
    random.fill(picture, cv::RNG::UNIFORM, 0, 256);
    return picture;
}

class PixelLimit {
public:
    explicit PixelLimit(const char* value) { setenv("RASTREL_MAX_IMAGE_PIXELS", value, 1); }
    ~PixelLimit() { unsetenv("RASTREL_MAX_IMAGE_PIXELS"); }
};

} // namespace

TEST(FeatureTable, CountMatchesTheGeneratedFeatures)
{
    for (const auto& [width, height, mode] : {std::tuple{3, 3, HaarMode::All}, {5, 9, HaarMode::All},
                                              {12, 7, HaarMode::Core}, {24, 24, HaarMode::Basic},
                                              {13, 13, HaarMode::All}, {20, 11, HaarMode::Core}}) {
        EXPECT_EQ(haarFeatureCount(width, height, mode), generateHaarFeatures(width, height, mode).size())
            << width << " x " << height << " " << haarModeName(mode);
    }
}

TEST(FeatureTable, AWindowPastTheBudgetIsRefusedBeforeAnyWork)
{
    Folder folder;
    // The inputs do not exist: the budget is checked first.
    const testdata::ProgramResult run = testdata::runProgram(
        TRAINCASCADE_PROGRAM, {"-data", folder / "c", "-vec", folder / "none.vec", "-bg", folder / "none.txt", "-w",
                               "64", "-h", "64", "-maxFeatureTableMb", "100"});
    EXPECT_NE(run.exitCode, 0);
    EXPECT_NE(run.output.find("A 64 x 64 window has "), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("more than the budget of 100 MB"), std::string::npos) << run.output;

    TrainingOptions options;
    options.width = options.height = 24;
    options.maxFeatureTableMb = 64;
    EXPECT_NO_THROW(checkFeatureTableBudget(options));
    options.maxFeatureTableMb = 1;
    EXPECT_THROW(checkFeatureTableBudget(options), TrainingError);
}

TEST(BackgroundImages, HeadersGiveTheSizeWithoutDecoding)
{
    Folder folder;
    for (const char* name : {"p.png", "p.jpg", "p.bmp"}) {
        ASSERT_TRUE(cv::imwrite(folder / name, noise(37, 23, 1)));
        const auto size = imageHeaderSize(folder / name);
        ASSERT_TRUE(size.has_value()) << name;
        EXPECT_EQ(size->first, 37u) << name;
        EXPECT_EQ(size->second, 23u) << name;
    }
    std::ofstream(folder / "text.png") << "not a picture";
    EXPECT_FALSE(imageHeaderSize(folder / "text.png").has_value());
    EXPECT_FALSE(imageHeaderSize(folder / "missing.jpg").has_value());
}

TEST(BackgroundImages, PicturesPastThePixelLimitAreSkippedAndNamed)
{
    Folder folder;
    ASSERT_TRUE(cv::imwrite(folder / "large.jpg", noise(300, 200, 2)));
    ASSERT_TRUE(cv::imwrite(folder / "small.png", noise(60, 40, 3)));
    std::ofstream(folder / "bg.txt") << "large.jpg\nsmall.png\n";
    const PixelLimit limit("50000");
    std::ostringstream log;
    const std::vector<BackgroundImage> images = readBackgroundList(folder / "bg.txt", 24, 24, log);
    ASSERT_EQ(images.size(), 1u);
    EXPECT_EQ(fs::path(images.front().path).filename(), "small.png");
    EXPECT_NE(log.str().find("large.jpg\": 300 x 200 is more than the 50000 pixels"), std::string::npos) << log.str();

    std::ofstream(folder / "only.txt") << "large.jpg\n";
    try {
        readBackgroundList(folder / "only.txt", 24, 24, log);
        ADD_FAILURE() << "a list of only oversized pictures was accepted";
    } catch (const TrainingError& error) {
        EXPECT_NE(std::string(error.what()).find("1 have more than 50000 pixels"), std::string::npos) << error.what();
    }
}

TEST(NegativeMiner, GoesRoundAgainInsteadOfRunningDry)
{
    Folder folder;
    ASSERT_TRUE(cv::imwrite(folder / "bg.png", noise(40, 30, 4)));
    std::ofstream(folder / "bg.txt") << "bg.png\n";
    std::ostringstream log;
    NegativeMiner miner(readBackgroundList(folder / "bg.txt", 12, 12, log), 12, 12);
    const std::uint64_t perRound = miner.totalWindows();
    Cascade acceptsAll;
    acceptsAll.width = acceptsAll.height = 12;

    TrainingSamples samples(12, 12, false);
    const int wanted = static_cast<int>(3 * perRound);
    const NegativeMiner::Result result = miner.mine(acceptsAll, wanted, 0.0, samples, [](int) {});
    EXPECT_EQ(result.found, wanted);
    EXPECT_GE(miner.roundsBegun(), 3);
    // Later rounds look at windows the first did not: shifted grids give other pixels.
    std::vector<std::vector<int>> distinct;
    for (int i = 0; i < samples.size(); ++i) {
        std::vector<int> integral(samples.sum(i), samples.sum(i) + 13 * 13);
        if (std::find(distinct.begin(), distinct.end(), integral) == distinct.end())
            distinct.push_back(integral);
    }
    EXPECT_GT(distinct.size(), 2 * perRound);
}

namespace {

// Brightness rising (or falling) by 3.5 grey levels per column, with a little noise.
cv::Mat ramp(int width, int height, bool rising, int seed)
{
    cv::Mat picture(height, width, CV_8U);
    cv::RNG random(seed);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const int column = rising ? x : width - 1 - x;
            picture.at<std::uint8_t>(y, x) = cv::saturate_cast<std::uint8_t>(3.5 * column + random.uniform(-2, 3));
        }
    }
    return picture;
}

const HaarFeature kBrighterRightEdge{{HaarRect{0, 0, 12, 12, -1.0f}, HaarRect{6, 0, 6, 12, 2.0f}}, 2, false};

// Accepts a 12 x 12 window when its right half is brighter than its left.
Cascade brighterRight()
{
    Cascade cascade;
    cascade.width = cascade.height = 12;
    TreeNode node;
    node.feature = cascade.featureIndex(kBrighterRightEdge);
    node.left = 0;
    node.right = -1;
    cascade.stages.push_back({0.0f, {WeakTree{{node}, {-1.0f, 1.0f}}}});
    return cascade;
}

// A picture that cascade accepts everywhere and a larger one it accepts nowhere.
std::vector<BackgroundImage> rampPictures(const std::string& folder)
{
    const fs::path path(folder);
    cv::imwrite((path / "rising.png").string(), ramp(70, 60, true, 6));
    cv::imwrite((path / "falling.png").string(), ramp(70, 240, false, 7));
    std::ofstream((path / "both.txt").string()) << "rising.png\nfalling.png\n";
    std::ostringstream log;
    return readBackgroundList((path / "both.txt").string(), 12, 12, log);
}

} // namespace

// A picture the cascade accepts everywhere and a larger one it accepts nowhere: every negative
// comes from the first, and the acceptance ratio is the share of all windows the cascade accepts,
// as a detector going over both would meet them.
TEST(NegativeMiner, DrawsNegativesAsTheDetectorMeetsThem)
{
    Folder folder;
    NegativeMiner miner(rampPictures(folder / ""), 12, 12);
    ASSERT_EQ(miner.imageCount(), 2);
    std::ofstream(folder / "rising.txt") << "rising.png\n";
    std::ostringstream log;
    const double risingShare = double(NegativeMiner(readBackgroundList(folder / "rising.txt", 12, 12, log), 12, 12)
                                          .totalWindows())
                             / double(miner.totalWindows());

    TrainingSamples samples(12, 12, false);
    const NegativeMiner::Result result = miner.mine(brighterRight(), 300, 0.0, samples, [](int) {});
    ASSERT_EQ(result.found, 300);
    const FeatureOffsets offsets(kBrighterRightEdge, samples.stride());
    for (int i = 0; i < samples.size(); ++i)
        EXPECT_GT(samples.featureValue(offsets, i), 0.0f) << "negative " << i << " is not from the rising picture";
    EXPECT_NEAR(result.acceptanceRatio(), risingShare, 0.1 * risingShare);
}

// The brighter-right cascade accepts about 16% of the ramps' windows. Against a goal of 50% the
// miner stops after a fraction of the windows the goal allows; against 10% it finds them all.
TEST(NegativeMiner, StopsOnceTheGoalIsKnownToBeReached)
{
    Folder folder;
    NegativeMiner miner(rampPictures(folder / ""), 12, 12);
    const int moreThanThePicturesHold = 100000;
    TrainingSamples samples(12, 12, false);
    const NegativeMiner::Result reached =
        miner.mine(brighterRight(), moreThanThePicturesHold, 0.5, samples, [](int) {});
    EXPECT_LT(reached.found, moreThanThePicturesHold);
    EXPECT_TRUE(reached.belowGoal);
    EXPECT_LT(reached.acceptanceRatio(), 0.5);
    EXPECT_LT(reached.examined, std::uint64_t(moreThanThePicturesHold) / 2);
    EXPECT_EQ(miner.roundsBegun(), 1);

    TrainingSamples more(12, 12, false);
    const NegativeMiner::Result notReached = miner.mine(brighterRight(), 300, 0.1, more, [](int) {});
    EXPECT_EQ(notReached.found, 300);
    EXPECT_FALSE(notReached.belowGoal);
    EXPECT_GT(notReached.acceptanceRatio(), 0.1);
}

// The miner holds a tall picture's integral images a band of rows at a time. Every window a band
// holds gets the verdict it gets from the whole picture's, tilted features included: the sums
// wrap in 32 bits, and a rectangle's sum leaves out every pixel outside it, in the band or not.
TEST(NegativeMiner, ABandOfRowsJudgesItsWindowsAsTheWholePictureDoes)
{
    const cv::Mat picture = noise(90, 120, 11);
    const std::vector<HaarFeature> features = generateHaarFeatures(12, 12, HaarMode::All);
    Cascade cascade;
    cascade.width = cascade.height = 12;
    for (int stage = 0; stage < 3; ++stage) {
        Stage trained{0.0f, {}};
        for (int tree = 0; tree < 4; ++tree) {
            TreeNode node;
            node.feature = cascade.featureIndex(features[(stage * 4 + tree) * 997 % features.size()]);
            node.left = 0;
            node.right = -1;
            trained.trees.push_back(WeakTree{{node}, {-1.0f, 1.0f}});
        }
        trained.threshold = -1.5f;
        cascade.stages.push_back(trained);
    }
    ASSERT_TRUE(cascade.usesTiltedFeatures());

    IntegralImages whole;
    whole.compute(picture, true);
    const CascadeEvaluator evaluator(cascade, whole.stride());
    int accepted = 0, rejected = 0;
    for (const int bandTop : {0, 7, 40, 108}) {
        const int bandBottom = std::min(picture.rows, bandTop + 30);
        IntegralImages band;
        band.compute(picture.rowRange(bandTop, bandBottom), true);
        ASSERT_EQ(band.stride(), whole.stride());
        for (int y = bandTop; y + 12 <= bandBottom; ++y) {
            for (int x = 0; x + 12 <= picture.cols; ++x) {
                const CascadeEvaluator::Verdict expected = evaluator.judge(whole, x, y);
                ASSERT_EQ(evaluator.judge(band, x, y - bandTop), expected) << "window at " << x << ", " << y;
                accepted += expected == CascadeEvaluator::Verdict::Accepted;
                rejected += expected == CascadeEvaluator::Verdict::Rejected;
            }
        }
    }
    // Both verdicts occur, so the comparison tells the features apart.
    EXPECT_GT(accepted, 100);
    EXPECT_GT(rejected, 100);
}

// The dither spreads a flat patch over the whole range around its level, centred on it, the same
// way for the same sample and another way for the next, and never wraps past black or white.
TEST(PositiveDither, IsBoundedCentredAndReproducible)
{
    std::vector<std::uint8_t> flat(24 * 24, 128);
    ditherPositive(flat.data(), flat.size(), 7);
    const auto [low, high] = std::minmax_element(flat.begin(), flat.end());
    EXPECT_EQ(*low, 128 - kPositiveDither);
    EXPECT_EQ(*high, 128 + kPositiveDither);
    EXPECT_NEAR(std::accumulate(flat.begin(), flat.end(), 0.0) / double(flat.size()), 128.0, 0.5);

    std::vector<std::uint8_t> again(24 * 24, 128), next(24 * 24, 128);
    ditherPositive(again.data(), again.size(), 7);
    ditherPositive(next.data(), next.size(), 8);
    EXPECT_EQ(again, flat);
    EXPECT_NE(next, flat);

    std::vector<std::uint8_t> extremes(200, 0);
    std::fill(extremes.begin() + 100, extremes.end(), 255);
    ditherPositive(extremes.data(), extremes.size(), 3);
    for (size_t i = 0; i < extremes.size(); ++i) {
        if (i < 100)
            EXPECT_LE(extremes[i], kPositiveDither) << i;
        else
            EXPECT_GE(extremes[i], 255 - kPositiveDither) << i;
    }
}
