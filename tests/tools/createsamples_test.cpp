/*
 * Checks the sample-making tool, run as a separate program, against the library code it is built
 * from and against sample files decoded by hand. The fixture makes a fresh folder under /tmp for
 * each test, with a list of five background photos, and arguments() builds the common -img -bg
 * -vec -num line. The tests compare the program's file byte for byte with SampleMaker output for
 * the same seed, and require seeded runs to repeat on one and on three threads. They also require
 * the mean of many samples to still look like the object, and bad input to be named in an error
 * while the earlier output file stays untouched.
 */
#include "createsamples/backgrounds.h"
#include "createsamples/options.h"
#include "createsamples/samplemaker.h"
#include "base/samplefileformat.h"
#include "createsamples/vecfile.h"
#include "support/programrun.h"

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace rastrel {
namespace {

namespace fs = std::filesystem;

using Bytes = std::vector<std::uint8_t>;

// OPENCV_DOC_DATA is defined outside this file. The logo and the background photos come from that
// folder.
const fs::path kDocData = OPENCV_DOC_DATA;

Bytes readBytes(const fs::path &path)
{
    std::ifstream file(path, std::ios::binary);
    // Reads the whole file as bytes. A file that cannot be opened gives an empty vector.
    return Bytes(std::istreambuf_iterator<char>(file), {});
}

void writeText(const fs::path &path, const std::string &text)
{
    // The temporary stream is flushed and closed at the end of the statement. Binary mode keeps
    // CRLF line ends as written.
    std::ofstream(path, std::ios::binary) << text;
}

std::set<std::string> fileNames(const fs::path &folder)
{
    std::set<std::string> names;
    // Only names are collected. Comparing the sets before and after a run shows whether any file
    // was added or removed.
    for (const fs::directory_entry &entry : fs::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

size_t occurrences(const std::string &text, const std::string &piece)
{
    size_t count = 0;
    // Searching again from at + 1 also counts occurrences that overlap.
    for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1))
        ++count;
    return count;
}

// The decoded samples of a sample file, after checking its layout.
std::vector<cv::Mat> readSamples(const fs::path &path, int width, int height)
{
    const Bytes bytes = readBytes(path);
    // The file is too short even for the header, so the test reports a failure and returns no
    // samples.
    if (bytes.size() < samplefile::kHeaderSize) {
        ADD_FAILURE() << "no header";
        return {};
    }
    // Each record holds width × height values. count is the number of whole records that follow
    // the header.
    const size_t sampleBytes = size_t(samplefile::recordSize(width * height));
    const size_t count = (bytes.size() - samplefile::kHeaderSize) / sampleBytes;
    // Fails if trailing bytes leave a partial record.
    EXPECT_EQ(bytes.size(), samplefile::kHeaderSize + count * sampleBytes);
    const samplefile::Header header = samplefile::decodeHeader(reinterpret_cast<const char *>(bytes.data()));
    EXPECT_EQ(size_t(header.count), count);
    EXPECT_EQ(header.vectorSize, width * height);
    std::vector<cv::Mat> samples;
    for (size_t i = 0; i < count; ++i) {
        const std::uint8_t *sample = bytes.data() + samplefile::kHeaderSize + i * sampleBytes;
        // Each record opens with a zero byte, followed by two bytes per pixel with the grey value
        // first.
        EXPECT_EQ(sample[0], 0);
        cv::Mat image(height, width, CV_8UC1);
        for (int pixel = 0; pixel < width * height; ++pixel) {
            EXPECT_EQ(sample[2 + 2 * pixel], 0) << "grey values fit in the low byte";
            // Pixels are stored row by row. With width 5, pixel 7 lands at row 1, column 2.
            image.at<std::uint8_t>(pixel / width, pixel % width) = sample[1 + 2 * pixel];
        }
        samples.push_back(image);
    }
    return samples;
}

using ToolRun = testdata::ProgramResult;

class CreateSamplesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // mkdtemp replaces the XXXXXX in place, so pattern then holds the name of the created
        // folder.
        char pattern[] = "/tmp/createsamples-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_folder = pattern;
        std::string list;
        // The list uses CRLF line ends, which the tool must accept.
        for (const char *name : {"baboon.jpg", "fruits.jpg", "building.jpg", "board.jpg", "starry_night.jpg"})
            list += (kDocData / name).string() + "\r\n";
        writeText(backgroundList(), list);
    }

    // Removes the folder and everything that the test or the tool wrote in it.
    void TearDown() override { fs::remove_all(m_folder); }

    fs::path folder() const { return m_folder; }
    fs::path backgroundList() const { return m_folder / "bg.txt"; }
    fs::path vec() const { return m_folder / "out.vec"; }
    static std::string logo() { return (kDocData / "opencv-logo.png").string(); }

    std::vector<std::string> arguments(const std::string &num) const
    {
        // -w and -h are not set here, so the 24 × 24 size that later tests read back comes from
        // the tool's defaults.
        return {"-img", logo(), "-bg", backgroundList().string(), "-vec", vec().string(), "-num", num};
    }

    static ToolRun runTool(const std::vector<std::string> &arguments)
    {
        return testdata::runProgram(CREATESAMPLES_PROGRAM, arguments);
    }

private:
    fs::path m_folder;
};

TEST_F(CreateSamplesTest, FileHoldsHeaderThenEachSampleRowByRow)
{
    // The empty argument stands for a doubled blank in the caller's command line.
    std::vector<std::string> options = arguments("3");
    for (const char *extra : {"-w", "5", "-h", "4", "", "-rngseed", "7", "-show"})
        options.push_back(extra);
    const ToolRun result = runTool(options);
    ASSERT_EQ(result.exitCode, 0) << result.output;

    // The same argument list, including the empty entry, is parsed in-process, so these settings
    // match the ones the program used.
    SampleOptions settings = parseSampleOptions(options);
    std::ostringstream warnings;
    const BackgroundSet backgrounds = BackgroundSet::load(backgroundList(), 1, warnings);
    const SampleMaker maker(cv::imread(logo(), cv::IMREAD_GRAYSCALE), settings);
    // The twelve header bytes expected for three samples of 5 × 4. Each sample is then appended in
    // the file's layout.
    Bytes expected{3, 0, 0, 0, 20, 0, 0, 0, 0, 0, 0, 0};
    for (std::uint64_t index = 0; index < 3; ++index) {
        // Sample index is rebuilt from seed 7 and its index, as the program must have made it.
        const cv::Mat sample = maker.make(backgrounds, 7, index);
        expected.push_back(0);
        for (int y = 0; y < 4; ++y) {
            for (int x = 0; x < 5; ++x) {
                expected.push_back(sample.at<std::uint8_t>(y, x));
                expected.push_back(0);
            }
        }
    }
    // The program's file must match the rebuilt bytes exactly, header included.
    EXPECT_EQ(readBytes(vec()), expected);
}

TEST_F(CreateSamplesTest, NoSamplesGiveTheHeaderAlone)
{
    ASSERT_EQ(runTool(arguments("0")).exitCode, 0);
    // With -num 0 the file is the twelve header bytes alone, with no record.
    EXPECT_EQ(readBytes(vec()), (Bytes{0, 0, 0, 0, 0x40, 2, 0, 0, 0, 0, 0, 0}));
}

TEST_F(CreateSamplesTest, SeedReproducesTheFileOnAnyNumberOfThreads)
{
    const auto seeded = [&](const char *seed) {
        std::vector<std::string> options = arguments("40");
        // Each call builds a fresh list, so the runs differ only in their seed.
        options.insert(options.end(), {"-randinv", "-rngseed", seed});
        return options;
    };
    ASSERT_EQ(runTool(seeded("12345")).exitCode, 0);
    const Bytes other = readBytes(vec());
    ASSERT_EQ(runTool(seeded("12346")).exitCode, 0);
    const Bytes first = readBytes(vec());
    // Two different seeds must give different files. Otherwise the equal files below would prove
    // nothing.
    EXPECT_NE(first, other);
    ASSERT_EQ(runTool(seeded("12346")).exitCode, 0);
    EXPECT_EQ(readBytes(vec()), first);

    const SampleOptions settings = parseSampleOptions(seeded("12346"));
    std::ostringstream warnings;
    const BackgroundSet backgrounds = BackgroundSet::load(backgroundList(), 2, warnings);
    const SampleMaker maker(cv::imread(logo(), cv::IMREAD_GRAYSCALE), settings);
    for (const unsigned threads : {1u, 3u}) {
        const fs::path path = folder() / ("threads" + std::to_string(threads) + ".vec");
        VecFileWriter writer(path, settings.width, settings.height);
        // Written in-process on 1 and then on 3 threads, with the seed and count parsed above.
        // Both results must equal the program's file byte for byte.
        writeSamples(maker, backgrounds, *settings.seed, settings.count, threads, writer);
        writer.commit();
        EXPECT_EQ(readBytes(path), first) << threads << " threads";
    }
}

TEST_F(CreateSamplesTest, SamplesVaryAndTheirMeanShowsTheObject)
{
    // The logo's rings, cut square so that they fill the square samples.
    const cv::Mat rings = cv::imread(logo(), cv::IMREAD_GRAYSCALE)(cv::Rect(0, 0, 600, 600));
    const fs::path object = folder() / "rings.png";
    ASSERT_TRUE(cv::imwrite(object.string(), rings));
    // 300 samples with set angle limits, -maxidev 30 and seed 5, so that pixel values vary while
    // the mean still shows the rings.
    const ToolRun result = runTool({"-img", object.string(), "-bg", backgroundList().string(), "-vec",
        vec().string(), "-num", "300", "-maxxangle", "0.2", "-maxyangle", "0.2", "-maxzangle", "0.1", "-maxidev", "30",
        "-rngseed", "5"});
    ASSERT_EQ(result.exitCode, 0) << result.output;
    const std::vector<cv::Mat> samples = readSamples(vec(), 24, 24);
    ASSERT_EQ(samples.size(), 300u);

    // Per-pixel sums and sums of squares in double, for the mean and the standard deviation.
    cv::Mat sum = cv::Mat::zeros(24, 24, CV_64F), squares = sum.clone();
    for (const cv::Mat &sample : samples) {
        cv::accumulate(sample, sum);
        cv::accumulateSquare(sample, squares);
    }
    const cv::Mat mean = sum / 300.0;
    cv::Mat spread;
    // The standard deviation of each pixel is sqrt(E[x²] − mean²). For values 0 and 100 in equal
    // share: sqrt(5000 − 2500) = 50.
    cv::sqrt(squares / 300.0 - mean.mul(mean), spread);
    EXPECT_GT(cv::mean(spread)[0], 20.0) << "pixels differ from sample to sample";

    cv::Mat expected, upsideDown;
    // INTER_AREA averages the source pixels, which gives a 24 × 24 view of the rings to compare
    // with the mean.
    cv::resize(rings, expected, cv::Size(24, 24), 0, 0, cv::INTER_AREA);
    cv::flip(expected, upsideDown, 0);
    const auto correlation = [&](const cv::Mat &reference) {
        cv::Mat meanValues, referenceValues, score;
        mean.convertTo(meanValues, CV_32F);
        reference.convertTo(referenceValues, CV_32F);
        // Image and template are the same size, so matchTemplate yields a single score: the
        // normalised correlation coefficient, between −1 and 1.
        cv::matchTemplate(meanValues, referenceValues, score, cv::TM_CCOEFF_NORMED);
        return score.at<float>(0, 0);
    };
    EXPECT_GT(correlation(expected), 0.7);
    // The flipped rings must correlate far worse, so the high score above comes from the object's
    // shape.
    EXPECT_LT(correlation(upsideDown), 0.4);
}

TEST_F(CreateSamplesTest, UnreadableBackgroundsAreReportedOnceAndSkipped)
{
    const std::string missing = (folder() / "missing.jpg").string();
    const std::string garbage = (folder() / "garbage.jpg").string();
    // The content does not decode as an image, although the name ends in .jpg.
    writeText(garbage, "\xFF\xD8\xFF not a picture");
    const std::string baboon = (kDocData / "baboon.jpg").string();
    // missing is listed first and last, yet each reason must be reported only once.
    writeText(backgroundList(), missing + "\r\n" + baboon + "\r\n" + garbage + "\r\n" + missing);
    const ToolRun result = runTool(arguments("4"));
    ASSERT_EQ(result.exitCode, 0) << result.output;
    EXPECT_EQ(occurrences(result.output, "skipping background image " + missing + ": it does not exist"), 1u);
    EXPECT_EQ(occurrences(result.output, "skipping background image " + garbage + ": not a readable image"), 1u);
    // Four samples although only baboon is readable: the skipped backgrounds do not stop the run.
    EXPECT_EQ(readSamples(vec(), 24, 24).size(), 4u);
}

TEST_F(CreateSamplesTest, AByteOrderMarkBeforeTheFirstBackgroundIsSkipped)
{
    // Three bytes come before the first path. If the tool took them as part of the name, a
    // skipping message would appear.
    writeText(backgroundList(), "\xEF\xBB\xBF" + (kDocData / "baboon.jpg").string() + "\r\n");
    const ToolRun result = runTool(arguments("2"));
    ASSERT_EQ(result.exitCode, 0) << result.output;
    EXPECT_EQ(result.output.find("skipping"), std::string::npos) << result.output;
    EXPECT_EQ(readSamples(vec(), 24, 24).size(), 2u);
}

TEST_F(CreateSamplesTest, HelpPrintsTheUsage)
{
    const ToolRun result = runTool({"--help"});
    EXPECT_EQ(result.exitCode, 0);
    // rfind at position 0 checks that the output starts with the usage line.
    EXPECT_EQ(result.output.rfind("Usage: opencv_createsamples -img", 0), 0u) << result.output;
}

TEST_F(CreateSamplesTest, BadInputIsNamedAndLeavesTheOldFileAlone)
{
    const std::string missing = (folder() / "missing.jpg").string();
    const std::string garbage = (folder() / "garbage.png").string();
    writeText(garbage, "\x89PNG not a picture");
    const std::string emptyList = (folder() / "empty.txt").string();
    // The list holds only a blank line, so it names no image.
    writeText(emptyList, "\r\n");
    const std::string unreadableList = (folder() / "unreadable.txt").string();
    writeText(unreadableList, missing + "\r\n" + garbage + "\r\n");
    const std::string noList = (folder() / "nolist.txt").string();
    // Fitted into a 24 x 24 sample, a line of one pixel by 3000 would be less than a pixel wide.
    const std::string thinLine = (folder() / "line.png").string();
    // cv::Mat takes rows first, so this image is 1 pixel wide and 3000 high, matching the 1 × 3000
    // in the expected message.
    cv::imwrite(thinLine, cv::Mat(3000, 1, CV_8UC1, cv::Scalar(200)));
    const fs::path noFolder = folder() / "nofolder";
    // A sample file path inside a folder that is never created.
    const std::string vecInNoFolder = (noFolder / "out.vec").string();

    // Sets each option to its value, adding it when absent; a last lone option is added without one.
    const auto changed = [&](const std::vector<std::string> &changes) {
        std::vector<std::string> result = arguments("5");
        for (size_t i = 0; i < changes.size(); i += 2) {
            const auto option = std::find(result.begin(), result.end(), changes[i]);
            if (i + 1 == changes.size())
                result.push_back(changes[i]);
            else if (option == result.end())
                result.insert(result.end(), {changes[i], changes[i + 1]});
            else
                option[1] = changes[i + 1];
        }
        return result;
    };
    // The message expected after "Error: ", and whether the usage text must follow it.
    struct Case
    {
        std::vector<std::string> arguments;
        std::string message;
        bool showsUsage;
    };
    const Case cases[] = {
        {changed({"-img", missing}), "the object image " + missing + " does not exist", false},
        {changed({"-img", garbage}), "cannot decode the object image " + garbage, false},
        {changed({"-bg", noList}), "cannot read the background list " + noList + ": it does not exist", false},
        {changed({"-bg", emptyList}), "the background list " + emptyList + " names no image", false},
        {changed({"-bg", unreadableList}), "the background list " + unreadableList + " names no readable image", false},
        {changed({"-vec", vecInNoFolder}),
            "cannot write the sample file " + vecInNoFolder + ": the folder " + noFolder.string() + " does not exist",
            false},
        {changed({"-w", "0"}), "-w and -h must be positive, not 0 and 24", true},
        {changed({"-h", "-3"}), "-w and -h must be positive, not 24 and -3", true},
        {changed({"-w", "50000", "-h", "50000"}),
            "-w 50000 -h 50000 makes 2500000000 values per sample, more than a sample file can hold", true},
        {changed({"-num", "ten"}), "-num needs a number, not \"ten\"", true},
        {changed({"-num", "-1"}), "-num must not be negative", true},
        {changed({"-maxxangle", "nan"}), "-maxxangle needs a number, not \"nan\"", true},
        {changed({"-colour", "3"}), "unknown option \"-colour\"", true},
        {changed({"-maxidev"}), "-maxidev needs a value", true},
        {{"-img", logo(), "-bg", backgroundList().string()}, "-vec is required", true},
        {changed({"-img", thinLine}),
            "the object image " + thinLine + " is 1 x 3000 pixels: fitted into a 24 x 24 sample it would be less than "
            "a pixel across",
            false},
    };
    for (const Case &bad : cases) {
        SCOPED_TRACE(bad.message);
        // Every case starts with out.vec holding "old", so the check can see whether a failed run
        // replaced or truncated it.
        writeText(vec(), "old");
        // The listing after the run must equal this one, so no partial or temporary file may
        // remain.
        const std::set<std::string> before = fileNames(folder());
        const ToolRun result = runTool(bad.arguments);
        EXPECT_NE(result.exitCode, 0);
        EXPECT_NE(result.output.find("Error: " + bad.message), std::string::npos) << result.output;
        // Usage text must appear for the option errors and not for the errors about files.
        EXPECT_EQ(result.output.find("Usage: ") != std::string::npos, bad.showsUsage);
        EXPECT_EQ(readBytes(vec()), (Bytes{'o', 'l', 'd'}));
        EXPECT_EQ(fileNames(folder()), before) << "no temporary file is left";
    }
}

} // namespace
} // namespace rastrel
