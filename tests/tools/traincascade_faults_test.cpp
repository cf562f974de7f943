// The trainer against damaged files, failing writes and absurd options: each is refused with a
// sentence, and the files of the -data folder are kept whole.

#include "cascade.h"
#include "cascadefile.h"
#include "negativeminer.h"
#include "samplefile.h"
#include "trainingerror.h"
#include "trainingoptions.h"

#include "support/programrun.h"
#include "support/syntheticsamples.h"
#include "support/temporaryfolder.h"

#include <gtest/gtest.h>

#include <opencv2/imgcodecs.hpp>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

#include <sys/mount.h>
#include <sys/resource.h>

using namespace rastrel::traincascade;
namespace testdata = rastrel::testdata;
namespace fs = std::filesystem;

namespace {

using testdata::TemporaryFolder;

// A missing file gives an empty string, which SetUp treats as no cascade.
std::string readText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeText(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

bool contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// Splits on whitespace only, so the option strings built below need paths without spaces.
std::vector<std::string> split(const std::string& line)
{
    std::istringstream words(line);
    return {std::istream_iterator<std::string>(words), std::istream_iterator<std::string>()};
}

// Files in a folder whose name holds ".part": the temporary files of replaced ones.
std::vector<std::string> leftovers(const std::string& folder)
{
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        // ".part" anywhere in the name counts.
        if (contains(entry.path().filename().string(), ".part"))
            names.push_back(entry.path().filename().string());
    }
    return names;
}

// While alive, files this process and the programs it starts write may not grow past `bytes`:
// a write beyond fails with EFBIG as on a full disk (the signal it would raise is ignored, and
// the ignoring is inherited).
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        // The old limits are saved so that the destructor can restore them.
        getrlimit(RLIMIT_FSIZE, &m_before);
        // std::signal returns the previous handler, which the destructor puts back.
        m_signal = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limited = m_before;
        // Only the soft limit changes. The hard limit stays as it was, which lets the destructor
        // raise the soft limit again.
        limited.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limited);
    }
    ~FileSizeLimit()
    {
        // The limit is restored before the handler, so no oversize write can meet the default
        // SIGXFSZ action while the low limit is still in force.
        setrlimit(RLIMIT_FSIZE, &m_before);
        std::signal(SIGXFSZ, m_signal);
    }

private:
    rlimit m_before{};
    void (*m_signal)(int) = nullptr;
};

// A small trained -data folder: two stages on 12 x 12 logo samples.
class TrainedFolder : public testing::Test {
protected:
    void SetUp() override
    {
        const testdata::PhotoSplit photos = testdata::opencvDocPhotos();
        const std::vector<cv::Mat> backgrounds = testdata::loadGrey(photos.training);
        testdata::LogoCompositor compositor(3);
        std::vector<cv::Mat> samples;
        // 60 composited 12 × 12 samples, more than the 20 that -numPos takes.
        for (int i = 0; i < 60; ++i)
            samples.push_back(compositor.sample(backgrounds, {12, 12}));
        testdata::writeSampleFile(m_folder / "pos.vec", samples);
        // The first three training photos form the background list.
        testdata::writeList(m_folder / "bg.txt", {photos.training.begin(), photos.training.begin() + 3});
        const testdata::ProgramResult run = train(2);
        ASSERT_EQ(run.exitCode, 0) << run.output;
        // This cascade is the reference that every refused run must leave unchanged.
        m_trainedCascade = readText(data() + "/cascade.xml");
        ASSERT_FALSE(m_trainedCascade.empty());
    }

    std::string data() const { return m_folder / "data"; }

    testdata::ProgramResult train(int stages, const std::string& folder = {}) const
    {
        // An empty folder means the fixture's own data folder.
        const std::string dataFolder = folder.empty() ? data() : folder;
        return testdata::runProgram(TRAINCASCADE_PROGRAM,
                                    split("-data " + dataFolder + " -vec " + (m_folder / "pos.vec") + " -bg "
                                          + (m_folder / "bg.txt") + " -w 12 -h 12 -numPos 20 -numNeg 40 -numStages "
                                          + std::to_string(stages)));
    }

    // The run failed, said why, and left the earlier cascade and no temporary file behind.
    void expectRefusedAndKept(const testdata::ProgramResult& run, const std::string& folder) const
    {
        EXPECT_NE(run.exitCode, 0) << run.output;
        // The message must quote the path, give the reason, and end by saying that the old file is
        // kept.
        EXPECT_TRUE(std::regex_search(run.output, std::regex("Error: Cannot write \"[^\"]*\": .*The file there before is kept.")))
            << run.output;
        // No "written to" line may appear, since nothing was saved.
        EXPECT_FALSE(contains(run.output, "written to")) << run.output;
        EXPECT_EQ(readText(folder + "/cascade.xml"), m_trainedCascade);
        // No .part file may remain in the folder.
        EXPECT_EQ(leftovers(folder), std::vector<std::string>());
    }

    TemporaryFolder m_folder;
    std::string m_trainedCascade;
};

} // namespace

// ---- Writes that fail --------------------------------------------------------------------------

TEST_F(TrainedFolder, AFailingWriteKeepsTheOldCascadeAndExitsNonZero)
{
    // Each file may only grow to a little: the new stage file and the cascade cannot be written.
    const std::string stage = readText(data() + "/stage1.xml");
    {
        // Each file may hold at most 1024 bytes while this object lives, and both runs happen
        // inside its scope.
        const FileSizeLimit limit(1024);
        expectRefusedAndKept(train(3), data());
        // Everything trained already: only cascade.xml is written again, and it cannot be.
        expectRefusedAndKept(train(2), data());
    }
    // After the refused runs, stage1.xml is unchanged and stage2.xml was never created.
    EXPECT_EQ(readText(data() + "/stage1.xml"), stage);
    EXPECT_FALSE(fs::exists(data() + "/stage2.xml"));
    // With room again the same run completes from the kept files.
    const testdata::ProgramResult resumed = train(2);
    EXPECT_EQ(resumed.exitCode, 0) << resumed.output;
}

TEST_F(TrainedFolder, AFullDiskKeepsTheOldCascadeAndExitsNonZero)
{
    const std::string mounted = m_folder / "small-disk";
    fs::create_directory(mounted);
    // Mounting needs privileges. Without them the test is skipped, not failed.
    if (::mount("tmpfs", mounted.c_str(), "tmpfs", 0, "size=256k") != 0)
        GTEST_SKIP() << "cannot mount a small file system here";
    struct Unmount {
        std::string path;
        // The destructor runs on every exit from the test after this point, fatal failures
        // included. MNT_DETACH detaches the file system even while it is still in use.
        ~Unmount() { ::umount2(path.c_str(), MNT_DETACH); }
    } unmount{mounted};

    const std::string folder = mounted + "/data";
    // The trained folder is copied onto the small file system before it is filled.
    fs::copy(data(), folder);
    {
        // Fill the disk to the last block.
        std::ofstream filler(mounted + "/filler", std::ios::binary);
        const std::string block(4096, 'x');
        // Writes 4096-byte blocks until one fails. Flushing each block makes the failure show on
        // the block that does not fit.
        while (filler.write(block.data(), static_cast<std::streamsize>(block.size())))
            filler.flush();
    }
    // Both the three-stage run and the two-stage run must refuse and keep the cascade, as under
    // the size limit above.
    expectRefusedAndKept(train(3, folder), folder);
    expectRefusedAndKept(train(2, folder), folder);
}

// ---- Damaged stage and parameter files ---------------------------------------------------------

namespace {

// A one-stage file for a 12 x 12 window with one feature and one stump, with parts replaced.
std::string stageFile(const std::string& rects, const std::string& nodes = "0 -1 0 0.5",
                      const std::string& tilted = "0", const std::string& window = "12")
{
    // The arguments replace the rectangles, the internal nodes, the tilted flag and the height.
    // The width stays 12.
    return "<?xml version=\"1.0\"?>\n<opencv_storage>\n<cascade>\n"
           "  <stageType>BOOST</stageType>\n  <featureType>HAAR</featureType>\n"
           "  <height>" + window + "</height>\n  <width>12</width>\n"
           "  <stageNum>1</stageNum>\n  <stages>\n    <_>\n      <maxWeakCount>1</maxWeakCount>\n"
           "      <stageThreshold>-1.</stageThreshold>\n      <weakClassifiers>\n        <_>\n"
           "          <internalNodes>" + nodes + "</internalNodes>\n"
           "          <leafValues>-1. 1.</leafValues></_></weakClassifiers></_></stages>\n"
           "  <features>\n    <_>\n      <rects>\n" + rects + "</rects>\n      <tilted>" + tilted + "</tilted></_></features>\n"
           "</cascade>\n</opencv_storage>\n";
}

std::string replaced(std::string text, const std::string& from, const std::string& to)
{
    // Only the first occurrence is replaced. If from is absent, find returns npos and
    // std::string::replace throws std::out_of_range.
    return text.replace(text.find(from), from.size(), to);
}

const std::string kGoodRects = "        <_>0 0 4 4 -1.</_>\n        <_>2 0 2 4 2.</_>\n";

struct DamagedStage {
    // name becomes the case's name in the test suite. fault is a piece that the error message must
    // contain.
    const char* name;
    std::string text;
    const char* fault;
};

class DamagedStageFiles : public testing::TestWithParam<DamagedStage> {};

} // namespace

TEST(StageFile, TheTestTemplateReadsWhenWhole)
{
    // The template must read cleanly, so each damaged case below fails only because of its one
    // change.
    const Cascade cascade = readCascadeText(stageFile(kGoodRects), "stage0.xml");
    ASSERT_EQ(cascade.features.size(), 1u);
    EXPECT_EQ(cascade.features[0].rects[1], (HaarRect{2, 0, 2, 4, 2.0f}));
    EXPECT_EQ(cascade.stages.at(0).trees.at(0).leaves, (std::vector<float>{-1.0f, 1.0f}));
}

TEST_P(DamagedStageFiles, AreRefusedNamingTheFault)
{
    try {
        // The second argument is the name that the message must quote.
        readCascadeText(GetParam().text, "/data/stage0.xml");
        // Reaching this line means no exception was thrown, so the damage was accepted.
        FAIL() << "accepted";
    } catch (const TrainingError& error) {
        const std::string message = error.what();
        EXPECT_TRUE(contains(message, "\"/data/stage0.xml\" is damaged")) << message;
        EXPECT_TRUE(contains(message, GetParam().fault)) << message;
    }
}

// Each case changes one part of the template. In SumsOverflowAnInt and TiltedWidthOverflows,
// 2147483647 is the largest int, so adding a position and a size would overflow; the check must
// still report the rectangle as reaching outside. The last argument names each case by its name
// field, so a failure is reported under names such as Empty.
INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedStageFiles,
    testing::Values(
        DamagedStage{"RectPastTheWindow", stageFile("<_>0 0 13 4 -1.</_><_>2 0 2 4 2.</_>"), "reaches outside"},
        DamagedStage{"SumsOverflowAnInt", stageFile("<_>2147483647 0 2147483647 4 -1.</_><_>2 0 2 4 2.</_>"),
                     "reaches outside"},
        DamagedStage{"NegativePosition", stageFile("<_>-5 0 4 4 -1.</_><_>2 0 2 4 2.</_>"), "reaches outside"},
        DamagedStage{"TiltedPastTheLeftEdge", stageFile(kGoodRects, "0 -1 0 0.5", "1"), "reaches outside"},
        DamagedStage{"TiltedWidthOverflows", stageFile("<_>4 0 2147483647 2 -1.</_><_>4 0 1 1 2.</_>", "0 -1 0 0.5", "1"),
                     "reaches outside"},
        DamagedStage{"WindowNotPositive", stageFile(kGoodRects, "0 -1 0 0.5", "0", "-12"), "window size"},
        DamagedStage{"TextForANumber", stageFile("<_>a 0 4 4 -1.</_><_>2 0 2 4 2.</_>"), "not a whole number"},
        DamagedStage{"RealForAPosition", stageFile("<_>1e300 0 4 4 -1.</_><_>2 0 2 4 2.</_>"), "not a whole number"},
        DamagedStage{"WeightOutOfRange", stageFile("<_>0 0 4 4 -1e300</_><_>2 0 2 4 2.</_>"), "out of range"},
        DamagedStage{"MissingFeature", stageFile(kGoodRects, "0 -1 7 0.5"), "missing feature"},
        DamagedStage{"ChildFarBelowZero", stageFile(kGoodRects, "-2147483648 -1 0 0.5"), "outside its tree"},
        DamagedStage{"ChildPastTheLastNode", stageFile(kGoodRects, "1 -1 0 0.5"), "outside its tree"},
        DamagedStage{"OneRectangle", stageFile("<_>0 0 4 4 -1.</_>"), "two or three rectangles"},
        // OpenCV itself throws when such a node is asked for a key.
        DamagedStage{"TreeIsNoMap",
                     replaced(stageFile(kGoodRects), "</_></weakClassifiers>", "</_><_>3</_></weakClassifiers>"),
                     "a weak tree is no map"},
        DamagedStage{"FeatureIsNoMap", replaced(stageFile(kGoodRects), "<features>", "<features><_>1 2</_>"),
                     "a feature is no map"},
        DamagedStage{"NotXml", std::string("<?xml version=\"1.0\"?>\n<opencv_storage>\n<cascade"), "not a readable"},
        DamagedStage{"Empty", std::string(), "empty"}),
    [](const testing::TestParamInfo<DamagedStage>& info) { return std::string(info.param.name); });

TEST(StageFile, AFileLargerThanAnyCascadeIsRefusedUnread)
{
    TemporaryFolder folder;
    const std::string path = folder / "stage0.xml";
    writeText(path, "<?xml version=\"1.0\"?>\n");
    // (64 << 20) + 1 = 67108865 bytes, one byte over 64 MB, the size that the message must report.
    fs::resize_file(path, (std::uintmax_t(64) << 20) + 1); // sparse: costs no disk
    try {
        readCascadeFile(path);
        FAIL();
    } catch (const TrainingError& error) {
        EXPECT_TRUE(contains(error.what(), "67108865 bytes, more than the 64 MB")) << error.what();
    }
    // A missing file and a folder path are both refused with TrainingError.
    EXPECT_THROW(readCascadeFile(folder / "missing.xml"), TrainingError);
    EXPECT_THROW(readCascadeFile(folder.path().string()), TrainingError);
}

TEST(ParametersFile, DamagedValuesAreRefused)
{
    // Options for a 12 × 12 window, which the good text below matches.
    const TrainingOptions options = parseTrainingOptions(split("-data d -vec v -bg b -w 12 -h 12"));
    const std::string good = "<?xml version=\"1.0\"?>\n<opencv_storage>\n<params>\n<height>12</height>\n"
                             "<width>12</width>\n<featureParams><mode>BASIC</mode></featureParams></params>\n"
                             "</opencv_storage>\n";
    EXPECT_NO_THROW(checkParametersText(good, "params.xml", options));
    // Each pair damages one value: a word in place of a number, a number in place of the mode, a
    // wrong root element, and a number where a map belongs.
    for (const auto& [from, to] : {std::pair{"<width>12</width>", "<width>twelve</width>"},
                                   std::pair{"<mode>BASIC</mode>", "<mode>3</mode>"},
                                   std::pair{"<params>", "<other>"},
                                   std::pair{"<featureParams><mode>BASIC</mode></featureParams>", "<featureParams>4</featureParams>"}}) {
        std::string damaged = good;
        damaged.replace(damaged.find(from), std::string(from).size(), to);
        if (std::string(from) == "<params>")
            damaged.replace(damaged.find("</params>"), 9, "</other>");
        EXPECT_THROW(checkParametersText(damaged, "params.xml", options), TrainingError) << damaged;
    }
}

TEST_F(TrainedFolder, ResumingFromADamagedStageFileSaysWhichAndHow)
{
    std::string stage = readText(data() + "/stage1.xml");
    // Matches the first rectangle's first three integers in the stage file.
    const std::regex firstRect("<_>\\s*[0-9]+ [0-9]+ [0-9]+");
    // format_first_only changes only the first match, so one feature gets values of 2147483647,
    // far outside the 12 × 12 window.
    stage = std::regex_replace(stage, firstRect, "<_>2147483647 2147483647 2147483647",
                               std::regex_constants::format_first_only);
    writeText(data() + "/stage1.xml", stage);
    const testdata::ProgramResult run = train(3);
    // Exit 1, with a message that names the file and the fault and says how to recover.
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(contains(run.output, "Error: The training file \"" + data() + "/stage1.xml\" is damaged (a feature "
                                     "reaches outside the 12 x 12 window). Delete it, and the trainer makes it again."))
        << run.output;
    // The refused resume must leave cascade.xml as training wrote it.
    EXPECT_EQ(readText(data() + "/cascade.xml"), m_trainedCascade);
}

// ---- Options and inputs ------------------------------------------------------------------------

TEST(TrainingOptions, ThreadCountIsCappedAtTheMachines)
{
    // hardware_concurrency may return 0 when the count is unknown, so the expected value is at
    // least 1.
    const int machine = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    // A request for 100000 threads is lowered to the machine's count, and a request for 1 stays 1.
    EXPECT_EQ(parseTrainingOptions(split("-data d -vec v -bg b -numThreads 100000")).numThreads, machine);
    EXPECT_EQ(parseTrainingOptions(split("-data d -vec v -bg b -numThreads 1")).numThreads, 1);
}

TEST(SampleFile, HugeWindowsAreComparedWithoutOverflow)
{
    TemporaryFolder folder;
    // One real 4 × 4 sample, opened as 65536 × 65536. The product 4294967296 does not fit a 32-bit
    // int, and the message must still show it exactly.
    cv::Mat sample(4, 4, CV_8U, cv::Scalar(9));
    testdata::writeSampleFile(folder / "s.vec", {sample});
    try {
        SampleFile(folder / "s.vec", 65536, 65536);
        FAIL();
    } catch (const TrainingError& error) {
        EXPECT_TRUE(contains(error.what(), "65536 x 65536 = 4294967296 pixels")) << error.what();
    }
    // A sample size whose square root squared overflows an int.
    std::string header(12, '\0');
    const std::uint32_t pixels = 2147395600; // 46340 squared
    for (int i = 0; i < 4; ++i)
        header[4 + i] = static_cast<char>(pixels >> (8 * i));
    writeText(folder / "huge.vec", header);
    try {
        // Opened as 24 × 24, which the header's pixel count does not match. The message must give
        // the square side that count would have.
        SampleFile(folder / "huge.vec", 24, 24);
        FAIL();
    } catch (const TrainingError& error) {
        EXPECT_TRUE(contains(error.what(), "(46340 x 46340 if square)")) << error.what();
    }
}

TEST(BackgroundList, AByteOrderMarkDoesNotHideTheFirstImage)
{
    TemporaryFolder folder;
    const testdata::PhotoSplit photos = testdata::opencvDocPhotos();
    // Three bytes, then the first path, with CRLF after each path.
    writeText(folder / "bg.txt", "\xEF\xBB\xBF" + photos.training.at(0) + "\r\n" + photos.training.at(1) + "\r\n");
    std::ostringstream log;
    // Any skipped image would be reported in log, so an empty log means both images were read.
    const std::vector<BackgroundImage> images = readBackgroundList(folder / "bg.txt", 24, 24, log);
    ASSERT_EQ(images.size(), 2u) << log.str();
    // The first path must come back without the leading bytes.
    EXPECT_EQ(images[0].path, photos.training.at(0));
    EXPECT_EQ(log.str(), "");
}
