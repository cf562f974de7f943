/*
 * Tests the cascade trainer piece by piece and then as a whole program: option parsing, reading
 * the sample file, and Haar and LBP feature values checked bit for bit against OpenCV's detector.
 * It also covers how feature values fall into bins, reading and writing cascade files, and
 * end-to-end runs of the built trainer. The unit tests call trainer functions directly. The
 * program tests share the TrainerProgram fixture: they write synthetic positives and a background
 * list into its temporary folder, run the program on a whitespace-split argument line, and then
 * inspect its output text and the files it left in the -data folder. Several program tests run the
 * trainer more than once on one folder, so each later run sees the stages the earlier one saved.
 */
#include "cascade.h"
#include "cascadefile.h"
#include "cascadetrainer.h"
#include "featurebins.h"
#include "haarfeature.h"
#include "lbpfeature.h"
#include "samplefile.h"
#include "trainingerror.h"
#include "trainingoptions.h"
#include "windowevaluation.h"

#include "support/programrun.h"
#include "support/syntheticsamples.h"
#include "support/temporaryfolder.h"

#include <gtest/gtest.h>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/objdetect.hpp>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>

using namespace rastrel::traincascade;
namespace testdata = rastrel::testdata;
namespace fs = std::filesystem;

namespace {

using testdata::TemporaryFolder;

// Splits at any run of whitespace, so a path holding a space would become two arguments.
std::vector<std::string> split(const std::string& line)
{
    std::istringstream words(line);
    return {std::istream_iterator<std::string>(words), std::istream_iterator<std::string>()};
}

// Reads the whole file byte for byte; a file that cannot be opened yields an empty string rather
// than an error.
std::string readText(const std::string& path)
{
    std::ifstream in(path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

} // namespace

// ---- Options ---------------------------------------------------------------------------------

TEST(TrainingOptions, DefaultsAndAutoCounts)
{
    // "auto" sets the flags instead of a number; every other value checked here is a default, so
    // changing a default fails this test.
    const TrainingOptions options = parseTrainingOptions(split("-data d -vec v.vec -bg bg.txt -numPos auto -numNeg auto"));
    EXPECT_TRUE(options.numPosAuto);
    EXPECT_TRUE(options.numNegAuto);
    EXPECT_EQ(options.numStages, 20);
    EXPECT_EQ(options.width, 24);
    EXPECT_EQ(options.height, 24);
    EXPECT_EQ(options.boostType, BoostType::Gentle);
    EXPECT_EQ(options.mode, HaarMode::Basic);
    EXPECT_DOUBLE_EQ(options.minHitRate, 0.995);
    EXPECT_DOUBLE_EQ(options.maxFalseAlarmRate, 0.5);
    EXPECT_DOUBLE_EQ(options.weightTrimRate, 0.95);
    EXPECT_EQ(options.maxDepth, 1);
    EXPECT_EQ(options.maxWeakCount, 100);
    // The default thread count depends on the machine, so only a lower bound is checked.
    EXPECT_GE(options.numThreads, 1);
}

TEST(TrainingOptions, ReadsEveryOption)
{
    // One line giving every option a non-default value; -baseFormatSave takes no value, so the
    // next word is read as the next option.
    const TrainingOptions options = parseTrainingOptions(split(
        "-data d -vec v -bg b -numPos 10 -numNeg 20 -numStages 3 -precalcValBufSize 64 -precalcIdxBufSize 32 "
        "-baseFormatSave -acceptanceRatioBreakValue 0.0001 -stageType BOOST -featureType HAAR -w 16 -h 18 -bt RAB "
        "-minHitRate 0.99 -maxFalseAlarmRate 0.4 -weightTrimRate 0.9 -maxDepth 2 -maxWeakCount 7 -mode ALL "
        "-numThreads 2"));
    EXPECT_EQ(options.numPos, 10);
    EXPECT_EQ(options.numNeg, 20);
    EXPECT_EQ(options.numStages, 3);
    EXPECT_EQ(options.precalcValBufSizeMb, 64);
    EXPECT_EQ(options.precalcIdxBufSizeMb, 32);
    EXPECT_TRUE(options.baseFormatSave);
    EXPECT_DOUBLE_EQ(options.acceptanceRatioBreakValue, 0.0001);
    EXPECT_EQ(options.width, 16);
    EXPECT_EQ(options.height, 18);
    // RAB on the command line maps to BoostType::Real.
    EXPECT_EQ(options.boostType, BoostType::Real);
    EXPECT_DOUBLE_EQ(options.minHitRate, 0.99);
    EXPECT_DOUBLE_EQ(options.maxFalseAlarmRate, 0.4);
    EXPECT_DOUBLE_EQ(options.weightTrimRate, 0.9);
    EXPECT_EQ(options.maxDepth, 2);
    EXPECT_EQ(options.maxWeakCount, 7);
    EXPECT_EQ(options.mode, HaarMode::All);
    EXPECT_EQ(options.numThreads, 2);
    EXPECT_EQ(options.featureType, FeatureType::Haar);
    // LBP is only reachable through -featureType, so a second parse checks that spelling.
    EXPECT_EQ(parseTrainingOptions(split("-data d -vec v -bg b -featureType LBP")).featureType, FeatureType::Lbp);
}

// An argument line the parser must refuse, with a fragment its message must contain.
struct RejectedOptions {
    const char* arguments;
    const char* message;
};

class TrainingOptionErrors : public testing::TestWithParam<RejectedOptions> {};

TEST_P(TrainingOptionErrors, NameTheFault)
{
    // Any TrainingError passes only if its message holds the fragment; a parse that returns ends
    // the test at FAIL.
    try {
        parseTrainingOptions(split(GetParam().arguments));
        FAIL() << "accepted " << GetParam().arguments;
    } catch (const TrainingError& error) {
        EXPECT_NE(std::string(error.what()).find(GetParam().message), std::string::npos) << error.what();
    }
}

// Each line breaks exactly one rule; the fragments are matched as substrings, so the range in the
// -minHitRate and -maxFalseAlarmRate messages is left out.
INSTANTIATE_TEST_SUITE_P(
    Cases, TrainingOptionErrors,
    testing::Values(RejectedOptions{"-vec v -bg b", "-data, -vec and -bg are required"},
                    RejectedOptions{"-data d -vec v -bg b -numPos", "-numPos needs a value"},
                    RejectedOptions{"-data d -vec v -bg b -numPos 12x", "-numPos expects a whole number, not \"12x\""},
                    RejectedOptions{"-data d -vec v -bg b -numNeg 0", "-numNeg must be at least 1"},
                    RejectedOptions{"-data d -vec v -bg b -w 2", "-w must be at least 3"},
                    RejectedOptions{"-data d -vec v -bg b -bt ADA", "-bt must be DAB, RAB, LB or GAB"},
                    RejectedOptions{"-data d -vec v -bg b -mode TILTED", "-mode must be BASIC, CORE or ALL"},
                    RejectedOptions{"-data d -vec v -bg b -featureType HOG", "-featureType must be HAAR or LBP"},
                    RejectedOptions{"-data d -vec v -bg b -minHitRate 1.5", "-minHitRate must lie in"},
                    RejectedOptions{"-data d -vec v -bg b -maxFalseAlarmRate 0", "-maxFalseAlarmRate must lie in"},
                    RejectedOptions{"-data d -vec v -bg b -numThreads two", "-numThreads expects a whole number"},
                    RejectedOptions{"-data d -vec v -bg b -frobnicate 1", "Unknown option \"-frobnicate\""}));

TEST(PositiveCounts, LargestFittingCountLeavesRoomForEveryStageDrop)
{
    // 1000 positives at 0.995 may lose 5 per stage, and one replacement: 19 later stages need 114 more.
    EXPECT_EQ(positivesNeeded(1000, 20, 0.995), 1114);
    // The inverse of positivesNeeded: 1114 samples are exactly enough for 1000 positives.
    EXPECT_EQ(largestFittingPositiveCount(1114, 20, 0.995), 1000);
    // One sample short of 1114, so 1000 no longer fits and the count drops by one.
    EXPECT_EQ(largestFittingPositiveCount(1113, 20, 0.995), 999);
    // For a file size no count hits exactly, the returned count must still need no more than the
    // file holds.
    EXPECT_LE(positivesNeeded(largestFittingPositiveCount(1500, 20, 0.999), 20, 0.999), 1500);
    // An empty file gives zero positives, not a negative count.
    EXPECT_EQ(largestFittingPositiveCount(0, 5, 0.99), 0);
}

// ---- Sample file -----------------------------------------------------------------------------

TEST(SampleFile, ReadsGreyValuesAndRefusesAnotherSize)
{
    TemporaryFolder folder;
    cv::Mat first(4, 5, CV_8U), second(4, 5, CV_8U);
    // Random pixels in both samples, so reading the wrong sample cannot match by chance.
    cv::randu(first, 0, 256);
    cv::randu(second, 0, 256);
    testdata::writeSampleFile(folder / "s.vec", {first, second});

    // Width 5, height 4: 20 pixels per sample.
    SampleFile file(folder / "s.vec", 5, 4);
    ASSERT_EQ(file.count(), 2);
    std::vector<std::uint8_t> pixels(20);
    // Index 1 is the second sample written.
    file.read(1, pixels.data());
    // reshape(1, 1) lays the rows end to end, matching the order of the read pixels; an infinity
    // norm of 0 means every pixel is equal.
    EXPECT_EQ(0, cv::norm(second.reshape(1, 1), cv::Mat(1, 20, CV_8U, pixels.data()), cv::NORM_INF));

    try {
        // A 4 x 4 window asks for 16 pixels while the file holds 20; the message must name both
        // the stored size and the options given.
        SampleFile wrong(folder / "s.vec", 4, 4);
        FAIL();
    } catch (const TrainingError& error) {
        const std::string message = error.what();
        EXPECT_NE(message.find("20 pixels"), std::string::npos) << message;
        EXPECT_NE(message.find("-w 4 -h 4"), std::string::npos) << message;
    }
}

TEST(SampleFile, RefusesTruncatedAndEmptyFiles)
{
    TemporaryFolder folder;
    cv::Mat sample(4, 4, CV_8U, cv::Scalar(9));
    testdata::writeSampleFile(folder / "s.vec", {sample, sample, sample});
    // Cutting one byte leaves the last of the three samples incomplete.
    fs::resize_file(folder / "s.vec", fs::file_size(folder / "s.vec") - 1);
    EXPECT_THROW(SampleFile(folder / "s.vec", 4, 4), TrainingError);
    // A few bytes of text, not a sample file.
    std::ofstream(folder / "short.vec") << "abc";
    EXPECT_THROW(SampleFile(folder / "short.vec", 4, 4), TrainingError);
    // A missing file is also reported as a TrainingError, not some other exception.
    EXPECT_THROW(SampleFile(folder / "missing.vec", 4, 4), TrainingError);
}

// ---- Features against the detector -----------------------------------------------------------

TEST(HaarFeatures, SetsGrowAndStayInsideTheWindow)
{
    const auto basic = generateHaarFeatures(24, 24, HaarMode::Basic);
    EXPECT_EQ(basic.size(), 162336u); // the classic count of the five upright kinds at 24 x 24
    const auto core = generateHaarFeatures(12, 12, HaarMode::Core);
    const auto all = generateHaarFeatures(12, 12, HaarMode::All);
    // At the same window the three modes nest by size: BASIC, then CORE, then ALL.
    EXPECT_LT(generateHaarFeatures(12, 12, HaarMode::Basic).size(), core.size());
    EXPECT_LT(core.size(), all.size());
    // Even the largest set stays inside the window it was generated for.
    for (const HaarFeature& feature : all)
        ASSERT_TRUE(fitsWindow(feature, 12, 12));
}

// A window passes a one-stump cascade exactly when the feature's value reaches the threshold; so
// the detector accepting at threshold v and refusing at the next float above v proves that it
// computes exactly v.
TEST(HaarFeatures, ValuesEqualTheDetectorsBitForBit)
{
    TemporaryFolder folder;
    const int width = 14, height = 12;
    const auto features = generateHaarFeatures(width, height, HaarMode::All);
    cv::RNG random(7);
    // The picture is larger than the window, but only the window at its top-left corner is
    // compared.
    cv::Mat picture(height + 9, width + 7, CV_8U);
    int checked = 0;
    // The step spreads about 60 checks across the whole set, so upright and tilted kinds are both
    // reached.
    for (size_t f = 0; f < features.size(); f += features.size() / 60) {
        random.fill(picture, cv::RNG::UNIFORM, 0, 256);
        cv::GaussianBlur(picture, picture, cv::Size(3, 3), 0);
        const cv::Mat window = picture(cv::Rect(0, 0, width, height)).clone();
        TrainingSamples samples(width, height, true);
        // The window must be accepted for its value to exist at index 0.
        ASSERT_TRUE(samples.add(window.ptr<std::uint8_t>(), true));
        // The value the trainer computes for the sample it just added.
        const float value = samples.featureValue(FeatureOffsets(features[f], samples.stride()), 0);

        // The value itself and the next representable float above it: the detector must accept the
        // first and refuse the second.
        for (const float threshold : {value, std::nextafter(value, INFINITY)}) {
            Cascade cascade;
            cascade.width = width;
            cascade.height = height;
            WeakTree stump;
            stump.nodes.push_back({cascade.featureIndex(features[f]), threshold, 0, -1});
            stump.leaves = {-1.0f, 1.0f};
            cascade.stages.push_back({0.0f, {stump}});
            // The one-stump cascade is rewritten for each threshold and loaded fresh by the
            // detector.
            writeCascadeFile(folder / "one.xml", cascade, TrainingOptions{});

            cv::CascadeClassifier detector;
            ASSERT_TRUE(detector.load(folder / "one.xml"));
            std::vector<cv::Rect> found;
            // Minimum and maximum size equal to the window keep the detector at scale 1; zero
            // neighbours reports each raw hit without grouping.
            detector.detectMultiScale(picture, found, 1.1, 0, 0, cv::Size(width, height), cv::Size(width, height));
            // Only the corner window carries the value computed above; hits elsewhere in the
            // picture are ignored.
            const bool atCorner = std::find(found.begin(), found.end(), cv::Rect(0, 0, width, height)) != found.end();
            EXPECT_EQ(atCorner, threshold == value) << "feature " << f << (features[f].tilted ? " tilted" : "");
        }
        ++checked;
    }
    EXPECT_GE(checked, 60);
}

// Generated samples repeat pixels exactly; photographed objects differ from them by a grey level
// or two. Splits must not tell such windows apart, but must still separate a real edge.
TEST(FeatureBins, WindowsAGreyLevelApartShareABinWhileAnEdgeDoesNot)
{
    const int size = 24;
    // The first rect covers both pixels at weight -1 and the second the right one at weight 2, so
    // the sum is -(a + b) + 2b = b - a; with a = 100, b = 103 it is 3.
    HaarFeature pair; // the right pixel minus the left one, at (11, 11) and (12, 11)
    pair.rects[0] = {11, 11, 2, 1, -1};
    pair.rects[1] = {12, 11, 1, 1, 2};
    pair.rectCount = 2;
    TrainingSamples samples(size, size, false);
    const std::vector<FeatureOffsets> features{FeatureOffsets(pair, samples.stride())};
    cv::RNG random(3);
    // The first nine differences are within three grey levels; the last three are real edges of 60
    // to 80.
    const int differences[] = {0, 0, 0, 1, -1, 3, 0, -3, 2, 60, 70, 80};
    for (const int difference : differences) {
        cv::Mat window(size, size, CV_8U);
        random.fill(window, cv::RNG::UNIFORM, 0, 256); // high contrast, as the tightest case
        window.at<std::uint8_t>(11, 11) = 100;
        // Only the right pixel of the pair varies, so each window's feature carries exactly its
        // difference.
        window.at<std::uint8_t>(11, 12) = static_cast<std::uint8_t>(100 + difference);
        // The random window is textured, so every one of the twelve is accepted and keeps its
        // index.
        ASSERT_TRUE(samples.add(window.ptr<std::uint8_t>(), difference == 0));
    }
    std::vector<std::uint8_t> storage;
    const FeatureBins bins(features, samples, 1 << 20, storage);
    std::vector<std::uint8_t> scratch;
    const std::uint8_t* binOf = bins.bins(0, scratch);
    // Samples 1 to 8, at most three grey levels apart, land in the bin of sample 0.
    for (int i = 1; i < 9; ++i)
        EXPECT_EQ(binOf[i], binOf[0]) << "difference " << differences[i];
    // The edges of 60, 70 and 80 land in higher bins.
    for (int i = 9; i < 12; ++i)
        EXPECT_GT(binOf[i], binOf[0]) << "difference " << differences[i];
    // The cut above the small differences leaves them on its lower side with room to spare.
    const float threshold = bins.threshold(0, binOf[0] + 1);
    // The margin of a quarter of the value resolution keeps small differences off the cut itself.
    for (int i = 0; i < 9; ++i)
        EXPECT_LT(samples.featureValue(features[0], i), threshold - FeatureBins::kValueResolution / 4);
    // The smallest edge, 60, already reaches the cut.
    EXPECT_GE(samples.featureValue(features[0], 9), threshold);
}

TEST(WindowEvaluation, FlatWindowsAreSkippedLikeTheDetectorSkipsThem)
{
    TrainingSamples samples(10, 10, false);
    cv::Mat flat(10, 10, CV_8U, cv::Scalar(128));
    // A uniform window is refused and not stored.
    EXPECT_FALSE(samples.add(flat.ptr<std::uint8_t>(), false));
    // One pixel three levels above the rest still counts as flat.
    flat.at<std::uint8_t>(5, 5) = 131; // spread far below the detector's limit
    EXPECT_FALSE(samples.add(flat.ptr<std::uint8_t>(), false));
    cv::Mat textured(10, 10, CV_8U);
    cv::randu(textured, 0, 256);
    EXPECT_TRUE(samples.add(textured.ptr<std::uint8_t>(), false));
    // Only the textured window was stored, so refused windows take no index.
    EXPECT_EQ(samples.size(), 1);
}

TEST(LbpFeatures, SetHoldsEveryGridThatFitsAndNothingElse)
{
    // x + 3w <= 24 for w = 1..8 gives 22 + 19 + ... + 1 = 92 places per axis.
    EXPECT_EQ(generateLbpFeatures(24, 24).size(), 92u * 92u);
    // For a 10 x 7 window: across, x + 3w <= 10 gives 8 + 5 + 2 = 15 places for w = 1..3; down, y
    // + 3h <= 7 gives 5 + 2 = 7 for h = 1..2; 15 x 7 = 105.
    const auto features = generateLbpFeatures(10, 7);
    EXPECT_EQ(features.size(), 15u * 7u);
    for (const LbpFeature& feature : features)
        ASSERT_TRUE(fitsWindow(feature, 10, 7));
    // x 1 with blocks 3 wide ends at 1 + 9 = 10, and y 1 with blocks 2 high ends at 1 + 6 = 7: a
    // grid touching both far edges still counts as inside.
    EXPECT_NE(std::find(features.begin(), features.end(), LbpFeature{1, 1, 3, 2}), features.end());

    // Values from a damaged file: negative, empty, past the edge, or past the edge only once
    // multiplied out in 32 bits.
    for (const LbpFeature& outside : {LbpFeature{2, 0, 3, 2}, LbpFeature{-1, 0, 1, 1}, LbpFeature{0, 0, 0, 1},
                                      LbpFeature{0, 0, 1, -5}, LbpFeature{2147483647, 0, 1, 1},
                                      LbpFeature{0, 0, 715827883, 1}, LbpFeature{0, 1, 1, 1431655765}}) {
        // Cases in order: 2 + 9 = 11 passes the width; negative x; zero width; negative height; x
        // at the int maximum; 3 x 715827883 = 2147483649, one past the int maximum; and a height
        // that wraps when tripled.
        EXPECT_FALSE(fitsWindow(outside, 10, 7)) << outside.x << " " << outside.y << " " << outside.blockWidth << " "
                                                 << outside.blockHeight;
    }
}

namespace {

// Stage threshold 0 with left leaf 1 and right leaf -1: a window whose code is in leftCodes scores
// 1 and passes, any other scores -1 and fails.
Cascade oneStumpLbpCascade(const LbpFeature& feature, int width, int height, const std::vector<int>& leftCodes)
{
    Cascade cascade;
    cascade.featureType = FeatureType::Lbp;
    cascade.width = width;
    cascade.height = height;
    TreeNode node;
    node.feature = cascade.featureIndex(feature);
    node.left = 0;
    node.right = -1;
    // leftCodes is a row of 32-bit masks: the code's high bits pick the mask and its low five bits
    // the bit, so code 37 sets bit 5 of mask 1.
    for (int code : leftCodes)
        node.leftCodes[code >> 5] |= 1u << (code & 31);
    cascade.stages.push_back({0.0f, {WeakTree{{node}, {1.0f, -1.0f}}}});
    return cascade;
}

// Only the feature type differs from the defaults; writeCascadeFile is given it so the file is
// written as an LBP cascade.
TrainingOptions lbpOptions()
{
    TrainingOptions options;
    options.featureType = FeatureType::Lbp;
    return options;
}

} // namespace

// A one-stump cascade whose node sends a single code left accepts a window exactly when the
// window has that code: the detector taking the window for our code and refusing it for another
// proves that it computes the same code.
TEST(LbpFeatures, CodesEqualTheDetectorsBitForBit)
{
    TemporaryFolder folder;
    const int width = 14, height = 12;
    const auto features = generateLbpFeatures(width, height);
    cv::RNG random(11);
    cv::Mat picture(height + 9, width + 7, CV_8U);
    std::set<int> codesSeen;
    int checked = 0;
    for (size_t f = 0; f < features.size(); f += features.size() / 50) {
        random.fill(picture, cv::RNG::UNIFORM, 0, 256);
        cv::GaussianBlur(picture, picture, cv::Size(3, 3), 0);
        const cv::Mat window = picture(cv::Rect(0, 0, width, height)).clone();
        // LBP windows are kept raw, matching the choice made when comparing with the detector in
        // the program tests.
        TrainingSamples samples(width, height, false, WindowForm::Raw);
        ASSERT_TRUE(samples.add(window.ptr<std::uint8_t>(), true));
        const LbpOffsets offsets(features[f], samples.stride());
        // The code from the single sample's integral sums.
        const int code = offsets.code(samples.sum(0));
        codesSeen.insert(code);
        std::uint8_t streamed = 0;
        // The streaming path over position-major sums, run for one sample, must give the same
        // code.
        offsets.codesOf(samples.positionMajorSums().data(), 1, &streamed);
        EXPECT_EQ(streamed, code);

        // uniform(0, 255) gives 0 to 254, so the offset runs from 1 to 255 and the other code
        // never equals the real one modulo 256.
        const int other = (code + 1 + random.uniform(0, 255)) % 256;
        for (const int asked : {code, other}) {
            const Cascade cascade = oneStumpLbpCascade(features[f], width, height, {asked});
            const CascadeEvaluator ours(cascade, samples.stride());
            // The trainer's own evaluator, given no tilted sums and a norm factor of one, must
            // decide as the detector does below.
            EXPECT_EQ(ours.accepts(samples.sum(0), nullptr, 1.0f), asked == code);
            writeCascadeFile(folder / "one.xml", cascade, lbpOptions());
            cv::CascadeClassifier detector;
            ASSERT_TRUE(detector.load(folder / "one.xml"));
            std::vector<cv::Rect> found;
            detector.detectMultiScale(picture, found, 1.1, 0, 0, cv::Size(width, height), cv::Size(width, height));
            const bool atCorner = std::find(found.begin(), found.end(), cv::Rect(0, 0, width, height)) != found.end();
            EXPECT_EQ(atCorner, asked == code) << "feature " << f << ", code " << code << ", asked " << asked;
        }
        ++checked;
    }
    EXPECT_GE(checked, 50);
    // A fixed code in every window would let a wrong computation pass, hence the lower bound.
    EXPECT_GE(codesSeen.size(), 10u); // the windows reach many codes, not a constant one
}

TEST(CascadeFile, KeepsLbpNodesAndRefusesFeaturesOutsideTheWindow)
{
    TemporaryFolder folder;
    // Codes 0, 31, 32 and 255: the lowest and highest bit of the first, second and last mask.
    const Cascade cascade = oneStumpLbpCascade({1, 2, 3, 2}, 12, 10, {0, 31, 32, 255});
    writeCascadeFile(folder / "stage0.xml", cascade, lbpOptions());
    const Cascade read = readCascadeFile(folder / "stage0.xml");
    EXPECT_EQ(read.featureType, FeatureType::Lbp);
    // The feature list, the code masks and the leaves must all survive a write and a read.
    EXPECT_EQ(read.lbpFeatures, cascade.lbpFeatures);
    ASSERT_EQ(read.stages.size(), 1u);
    EXPECT_EQ(read.stages[0].trees[0].nodes[0].leftCodes, cascade.stages[0].trees[0].nodes[0].leftCodes);
    EXPECT_EQ(read.stages[0].trees[0].leaves, cascade.stages[0].trees[0].leaves);

    const std::string text = readText(folder / "stage0.xml");
    // Each replacement rect fails one way: past the int maximum, overflowing when tripled,
    // negative, zero width, 4 + 9 = 13 past the 12-wide window, or only three numbers.
    for (const std::string rect : {"2147483647 0 1 1", "0 0 715827883 1", "-1 0 1 1", "0 0 0 1", "4 2 3 2", "1 2 3"}) {
        // regex_replace changes every rect element in the file; this cascade holds just one
        // feature.
        std::ofstream(folder / "bad.xml") << std::regex_replace(text, std::regex("<rect>[^<]*</rect>"),
                                                                "<rect>" + rect + "</rect>");
        try {
            readCascadeFile(folder / "bad.xml");
            ADD_FAILURE() << "accepted " << rect;
        } catch (const TrainingError& error) {
            // Every kind of bad rect is reported as damage to the file.
            EXPECT_NE(std::string(error.what()).find("damaged"), std::string::npos) << error.what();
        }
    }
}

// ---- The program ------------------------------------------------------------------------------

namespace {

// Positives from training photos, negatives list of training photos; shared by the program tests.
class TrainerProgram : public testing::Test {
protected:
    // Composites count logo samples of the given size onto grey training photos and writes them as
    // one sample file.
    static void makeSamples(const std::string& path, int count, cv::Size size, unsigned seed)
    {
        const testdata::PhotoSplit photos = testdata::opencvDocPhotos();
        const std::vector<cv::Mat> backgrounds = testdata::loadGrey(photos.training);
        testdata::LogoCompositor compositor(seed);
        std::vector<cv::Mat> samples;
        for (int i = 0; i < count; ++i)
            samples.push_back(compositor.sample(backgrounds, size));
        testdata::writeSampleFile(path, samples);
    }

    // Runs the built trainer on the whitespace-split argument line and returns its exit code and
    // output.
    testdata::ProgramResult train(const std::string& arguments) const
    {
        return testdata::runProgram(TRAINCASCADE_PROGRAM, split(arguments));
    }

    // Each test gets its own folder, so runs in different tests never see one another's stages.
    TemporaryFolder m_folder;
};

bool contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

} // namespace

TEST_F(TrainerProgram, TrainsACascadeThatOpenCvLoadsAndThatFindsHeldOutObjects)
{
    const testdata::PhotoSplit photos = testdata::opencvDocPhotos();
    // 500 samples of 18 x 18, as many as auto counts need for ten stages.
    makeSamples(m_folder / "pos.vec", 500, {18, 18}, 1);
    testdata::writeList(m_folder / "bg.txt", photos.training);
    const std::string data = m_folder / "classifier";
    const std::string common = "-data " + data + " -vec " + (m_folder / "pos.vec") + " -bg " + (m_folder / "bg.txt")
                             + " -w 18 -h 18 -numThreads 2 -minHitRate 0.995 -maxFalseAlarmRate 0.4";

    const testdata::ProgramResult run = train(common + " -numPos auto -numNeg auto -numStages 10");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    // The progress text is matched in the layout OpenCV's own trainer prints.
    EXPECT_TRUE(contains(run.output, "===== TRAINING 0-stage =====\n")) << run.output;
    EXPECT_TRUE(std::regex_search(run.output, std::regex("\nPOS current samples: [0-9]+\n")));
    EXPECT_TRUE(std::regex_search(run.output, std::regex("\nNEG current samples: [0-9]+\n")));
    EXPECT_TRUE(std::regex_search(run.output, std::regex("\nStage 0 done: [0-9]+ weak classifiers, hit rate")));
    // Both the parameters and each finished stage are saved beside the cascade.
    EXPECT_TRUE(fs::exists(data + "/params.xml"));
    EXPECT_TRUE(fs::exists(data + "/stage0.xml"));

    const auto scenes = testdata::makeHeldOutScenes(photos.heldOut, 36, 80, 5);
    const testdata::DetectionScore score = testdata::scoreDetections(scenes, data + "/cascade.xml");
    std::cout << "held-out objects found " << score.found << " of " << scenes.size() << ", false detections "
              << score.falseDetections << std::endl;
    EXPECT_GE(score.found, 9);
    // Twelve scenes of 400 pixels: a handful per picture at most.
    EXPECT_LE(score.falseDetections, 40);

    // The training run adjusts the root element this way; OpenCV still reads the file.
    std::string text = readText(data + "/cascade.xml");
    // Adds the type attribute to the root element as in the old format, to check that the detector
    // still loads the file.
    text = std::regex_replace(text, std::regex("<cascade>"), "<cascade type_id=\"opencv-haar-classifier\">");
    std::ofstream(data + "/adjusted.xml") << text;
    EXPECT_FALSE(cv::CascadeClassifier(data + "/adjusted.xml").empty());

    // A rerun picks up the finished stages instead of training again.
    const testdata::ProgramResult rerun = train(common + " -numPos auto -numNeg auto -numStages 10");
    ASSERT_EQ(rerun.exitCode, 0) << rerun.output;
    EXPECT_TRUE(contains(rerun.output, "Resuming after the")) << rerun.output;
    EXPECT_FALSE(contains(rerun.output, "===== TRAINING 0-stage")) << rerun.output;

    // A shorter run takes only the first stages.
    const testdata::ProgramResult shorter = train(common + " -numPos auto -numNeg auto -numStages 2");
    ASSERT_EQ(shorter.exitCode, 0) << shorter.output;
    // The two-stage run rewrites cascade.xml with only the first two of the saved stages.
    EXPECT_EQ(readCascadeFile(data + "/cascade.xml").stages.size(), 2u);

    // Stages of another feature set are not mixed in.
    const testdata::ProgramResult mixed = train(common + " -numPos auto -numNeg auto -numStages 12 -mode ALL");
    // -mode ALL differs from the default BASIC of the saved stages, so the run is refused.
    EXPECT_NE(mixed.exitCode, 0);
    EXPECT_TRUE(contains(mixed.output, "were trained for 18 x 18 windows with BASIC features")) << mixed.output;
}

// The parameter is appended to the trainer's arguments.
class DetectorAgreement : public TrainerProgram, public testing::WithParamInterface<const char*> {};

TEST_P(DetectorAgreement, TheTrainerDecidesEveryWindowAsTheDetectorDoes)
{
    makeSamples(m_folder / "pos.vec", 120, {12, 12}, 2);
    const testdata::PhotoSplit photos = testdata::opencvDocPhotos();
    // Six training photos give enough negatives for four stages.
    testdata::writeList(m_folder / "bg.txt", {photos.training.begin(), photos.training.begin() + 6});
    const std::string data = m_folder / "c";
    const std::string arguments = " -vec " + (m_folder / "pos.vec") + " -bg " + (m_folder / "bg.txt")
                                + " -w 12 -h 12 -numPos 90 -numNeg 200 -numStages 4 " + GetParam();
    const testdata::ProgramResult run = train("-data " + data + arguments + " -numThreads 2");
    ASSERT_EQ(run.exitCode, 0) << run.output;

    const Cascade cascade = readCascadeFile(data + "/cascade.xml");
    ASSERT_GE(cascade.stages.size(), 2u);
    cv::CascadeClassifier detector(data + "/cascade.xml");
    ASSERT_FALSE(detector.empty());
    // LBP windows are kept raw and Haar windows normalised, matching how each feature type is
    // evaluated.
    TrainingSamples windows(12, 12, true,
                            cascade.featureType == FeatureType::Lbp ? WindowForm::Raw : WindowForm::Normalised);
    const CascadeEvaluator evaluator(cascade, windows.stride());
    const cv::Mat scene = cv::imread(photos.heldOut.front(), cv::IMREAD_GRAYSCALE);
    int accepted = 0, compared = 0;
    // Steps of 5 rows and 7 columns over the held-out picture, up to 3000 windows.
    for (int y = 0; y + 12 <= scene.rows && compared < 3000; y += 5) {
        for (int x = 0; x + 12 <= scene.cols && compared < 3000; x += 7) {
            const cv::Mat window = scene(cv::Rect(x, y, 12, 12)).clone();
            windows.clear();
            // A window the samples refuse as flat counts as rejected, as the detector skips such
            // windows.
            const bool ours = windows.add(window.ptr<std::uint8_t>(), false)
                           && evaluator.accepts(windows.sum(0), windows.tilted(0), windows.normFactor(0));
            std::vector<cv::Rect> found;
            // The image is exactly one window, so the detector sees only that window at scale 1.
            detector.detectMultiScale(window, found, 1.1, 0);
            // Stops at the first window on which the two disagree.
            ASSERT_EQ(ours, !found.empty()) << "window at " << x << "," << y;
            accepted += ours ? 1 : 0;
            ++compared;
        }
    }
    // Both outcomes must occur, or the comparison would prove nothing.
    EXPECT_GT(accepted, 0);
    EXPECT_LT(accepted, compared);

    // The threads share out the work but never change the result.
    const testdata::ProgramResult single = train("-data " + (m_folder / "single") + arguments + " -numThreads 1");
    ASSERT_EQ(single.exitCode, 0) << single.output;
    // The cascade files must match byte for byte.
    EXPECT_EQ(readText(m_folder / "single/cascade.xml"), readText(data + "/cascade.xml"));
}

// Tilted Haar features and LBP, with deeper trees and two boost types.
INSTANTIATE_TEST_SUITE_P(Cases, DetectorAgreement,
                         testing::Values("-mode ALL -bt RAB -maxDepth 2", "-featureType LBP -bt RAB -maxDepth 2",
                                         "-featureType LBP -maxDepth 3"));

class BoostTypes : public TrainerProgram, public testing::WithParamInterface<const char*> {};

TEST_P(BoostTypes, TrainStagesThatOpenCvLoads)
{
    makeSamples(m_folder / "pos.vec", 70, {12, 12}, 8);
    const testdata::PhotoSplit photos = testdata::opencvDocPhotos();
    testdata::writeList(m_folder / "bg.txt", {photos.training.begin(), photos.training.begin() + 4});
    const std::string data = m_folder / "c";
    const testdata::ProgramResult run = train("-data " + data + " -vec " + (m_folder / "pos.vec") + " -bg "
                                              + (m_folder / "bg.txt") + " -w 12 -h 12 -numPos 60 -numNeg 120"
                                              + " -numStages 2 -numThreads 2 " + GetParam());
    ASSERT_EQ(run.exitCode, 0) << run.output;
    // Stage 0 must reach a hit rate of 1.0 or of at least 0.99.
    EXPECT_TRUE(std::regex_search(run.output, std::regex("Stage 0 done: [0-9]+ weak classifiers, hit rate (1\\.0+|0\\.99[0-9]*),")))
        << run.output;
    EXPECT_FALSE(cv::CascadeClassifier(data + "/cascade.xml").empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, BoostTypes,
                         testing::Values("-bt DAB", "-bt LB", "-bt GAB -maxDepth 3 -mode CORE",
                                         "-featureType LBP -bt DAB", "-featureType LBP -bt LB -maxDepth 2"));

// Runs the LBP counterpart of the first program test: training, detection on held-out scenes,
// resuming, and refusing mixed features.
TEST_F(TrainerProgram, TrainsLbpCascadesThatOpenCvLoadsAndThatFindHeldOutObjects)
{
    const testdata::PhotoSplit photos = testdata::opencvDocPhotos();
    makeSamples(m_folder / "pos.vec", 500, {18, 18}, 9);
    testdata::writeList(m_folder / "bg.txt", photos.training);
    const std::string data = m_folder / "classifier";
    const std::string common = "-data " + data + " -vec " + (m_folder / "pos.vec") + " -bg " + (m_folder / "bg.txt")
                             + " -w 18 -h 18 -numThreads 2 -minHitRate 0.995 -maxFalseAlarmRate 0.4"
                               " -numPos auto -numNeg auto -numStages 10";

    // The old format holds Haar features only, so LBP stages are saved in the current one.
    const testdata::ProgramResult run = train(common + " -featureType LBP -baseFormatSave");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_TRUE(contains(run.output, "featureType: LBP\n")) << run.output;
    // Per axis of 18, x + 3w <= 18 for w = 1..6 gives 16 + 13 + 10 + 7 + 4 + 1 = 51 places, and 51
    // x 51 = 2601.
    EXPECT_TRUE(contains(run.output, "Number of unique features given windowSize [18,18] : 2601\n")) << run.output;
    const std::string text = readText(data + "/cascade.xml");
    EXPECT_TRUE(contains(text, "<featureType>LBP</featureType>"));
    // The old-format marker is absent even though -baseFormatSave was given.
    EXPECT_FALSE(contains(text, "opencv-haar-classifier"));

    const auto scenes = testdata::makeHeldOutScenes(photos.heldOut, 36, 80, 5);
    const testdata::DetectionScore score = testdata::scoreDetections(scenes, data + "/cascade.xml");
    std::cout << "LBP: held-out objects found " << score.found << " of " << scenes.size() << ", false detections "
              << score.falseDetections << std::endl;
    EXPECT_GE(score.found, 7);
    EXPECT_LE(score.falseDetections, 20);

    // The training run's adjustment of the root element leaves an LBP cascade readable too.
    std::ofstream(data + "/adjusted.xml")
        << std::regex_replace(text, std::regex("<cascade>"), "<cascade type_id=\"opencv-haar-classifier\">");
    EXPECT_FALSE(cv::CascadeClassifier(data + "/adjusted.xml").empty());

    // -baseFormatSave is left out here, yet the stages saved by the first run are still taken up.
    const testdata::ProgramResult rerun = train(common + " -featureType LBP");
    ASSERT_EQ(rerun.exitCode, 0) << rerun.output;
    EXPECT_TRUE(contains(rerun.output, "Resuming after the")) << rerun.output;
    EXPECT_FALSE(contains(rerun.output, "===== TRAINING 0-stage")) << rerun.output;

    // Haar stages are never added to LBP ones.
    const testdata::ProgramResult mixed = train(common + " -numStages 12");
    EXPECT_NE(mixed.exitCode, 0);
    EXPECT_TRUE(contains(mixed.output, "were trained for 18 x 18 windows with LBP features, but this run asks for "
                                       "18 x 18 with BASIC features"))
        << mixed.output;
}

TEST_F(TrainerProgram, WritesTheOldFormatOnRequest)
{
    makeSamples(m_folder / "pos.vec", 60, {12, 12}, 3);
    const testdata::PhotoSplit photos = testdata::opencvDocPhotos();
    testdata::writeList(m_folder / "bg.txt", {photos.training.begin(), photos.training.begin() + 3});
    const std::string data = m_folder / "c";
    const testdata::ProgramResult run = train("-data " + data + " -vec " + (m_folder / "pos.vec") + " -bg "
                                              + (m_folder / "bg.txt")
                                              + " -w 12 -h 12 -numPos 50 -numNeg 100 -numStages 2 -baseFormatSave");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    // The marker of the old format appears in the saved cascade.
    EXPECT_TRUE(contains(readText(data + "/cascade.xml"), "opencv-haar-classifier"));
    cv::CascadeClassifier detector(data + "/cascade.xml");
    EXPECT_FALSE(detector.empty());
}

TEST_F(TrainerProgram, ExplainsBadInputBeforeAnyWork)
{
    makeSamples(m_folder / "pos.vec", 40, {12, 12}, 4);
    const testdata::PhotoSplit photos = testdata::opencvDocPhotos();
    testdata::writeList(m_folder / "bg.txt", {photos.training.front()});
    testdata::writeList(m_folder / "nothing.txt", {m_folder / "missing.jpg", m_folder / "pos.vec"});
    // 30 wide but 8 high, shorter than the 12-high window.
    cv::imwrite(m_folder / "tiny.png", cv::Mat(8, 30, CV_8U, cv::Scalar(3)));
    testdata::writeList(m_folder / "tiny.txt", {m_folder / "tiny.png"});
    const std::string base = "-data " + (m_folder / "c") + " -vec " + (m_folder / "pos.vec");

    struct Case {
        std::string arguments;
        std::vector<std::string> message;
    };
    // Each case is refused with every listed fragment in its message.
    const std::vector<Case> cases = {
        {base + " -bg " + (m_folder / "bg.txt") + " -w 16 -h 16",
         {"holds samples of 144 pixels (12 x 12 if square)", "-w 16 -h 16"}},
        {base + " -bg " + (m_folder / "bg.txt") + " -w 12 -h 12 -numPos 40 -numStages 10 -minHitRate 0.9",
         {"needs up to 85 samples", "holds 40", "The largest -numPos that fits is 19"}},
        {base + " -bg " + (m_folder / "nothing.txt") + " -w 12 -h 12 -numPos 10",
         {"None of the 2 images", "2 cannot be read"}},
        {base + " -bg " + (m_folder / "tiny.txt") + " -w 12 -h 12 -numPos 10",
         {"1 are smaller than the 12 x 12 window"}},
        {base + " -bg " + (m_folder / "missing.txt") + " -w 12 -h 12 -numPos 10", {"Cannot open the background list"}},
    };
    for (const Case& c : cases) {
        const testdata::ProgramResult run = train(c.arguments);
        EXPECT_NE(run.exitCode, 0) << c.arguments;
        for (const std::string& part : c.message)
            EXPECT_TRUE(contains(run.output, part)) << run.output;
        // Every refusal comes before the first stage begins.
        EXPECT_FALSE(contains(run.output, "===== TRAINING")) << run.output;
    }
}

TEST_F(TrainerProgram, SaysWhatToDoWhenNoSampleCanBeUsed)
{
    // Flat samples: the detector skips every one of them, so no -numPos would help.
    testdata::writeSampleFile(m_folder / "pos.vec", std::vector<cv::Mat>(40, cv::Mat(12, 12, CV_8U, cv::Scalar(90))));
    const testdata::PhotoSplit photos = testdata::opencvDocPhotos();
    testdata::writeList(m_folder / "bg.txt", {photos.training.front()});
    const testdata::ProgramResult run = train("-data " + (m_folder / "c") + " -vec " + (m_folder / "pos.vec") + " -bg "
                                              + (m_folder / "bg.txt") + " -w 12 -h 12 -numPos 30 -numStages 2");
    EXPECT_NE(run.exitCode, 0);
    // The message reports how few samples were usable out of how many.
    EXPECT_TRUE(contains(run.output, "only 0 of the 40 samples")) << run.output;
    EXPECT_TRUE(contains(run.output, "Make samples that show the object with some contrast.")) << run.output;
    // It must not advise changing -numPos, since no count would help.
    EXPECT_FALSE(contains(run.output, "-numPos to")) << run.output;
    // No stage was finished, so none is mentioned.
    EXPECT_FALSE(contains(run.output, "finished stages")) << run.output;
}

TEST_F(TrainerProgram, ReportsNegativesRunningOutAndKeepsFinishedStages)
{
    makeSamples(m_folder / "pos.vec", 80, {12, 12}, 6);
    // One small picture: a few thousand windows, soon all rejected by the early stages.
    const testdata::PhotoSplit photos = testdata::opencvDocPhotos();
    cv::Mat small;
    // Shrunk to 40 x 30, so the early stages soon reject all of its windows.
    cv::resize(cv::imread(photos.training.front(), cv::IMREAD_GRAYSCALE), small, cv::Size(40, 30));
    cv::imwrite(m_folder / "small.png", small);
    testdata::writeList(m_folder / "bg.txt", {m_folder / "small.png"});
    const std::string data = m_folder / "c";
    const testdata::ProgramResult run = train("-data " + data + " -vec " + (m_folder / "pos.vec") + " -bg "
                                              + (m_folder / "bg.txt")
                                              + " -w 12 -h 12 -numPos 60 -numNeg 300 -numStages 10");
    EXPECT_NE(run.exitCode, 0);
    // Stage 0 still finds its negatives; the shortfall comes in a later stage.
    EXPECT_TRUE(std::regex_search(run.output, std::regex("Ran out of negatives in stage [1-9]: found [0-9]+ of the 300")))
        << run.output;
    EXPECT_TRUE(contains(run.output, "from") || contains(run.output, "background images")) << run.output;
    // The stages finished before the shortage stay on disk.
    EXPECT_TRUE(fs::exists(data + "/stage0.xml"));
    // A loadable cascade is still written from those finished stages.
    EXPECT_FALSE(cv::CascadeClassifier(data + "/cascade.xml").empty());
}
