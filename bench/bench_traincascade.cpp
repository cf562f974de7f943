// Trains 10 stages at 24 x 24 with BASIC features, 1,000 positives and 2,000 negatives on 2
// threads, and prints the time, the final hit and false-alarm rates, the peak memory and how the
// cascade does on twelve held-out scenes, against the figures of the tool this trainer replaces.
#include "support/programrun.h"
#include "support/syntheticsamples.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <sstream>

namespace testdata = rastrel::testdata;
namespace fs = std::filesystem;

int main()
{
    constexpr double kBaselineSeconds = 638;
    constexpr double kBaselineMemoryGiB = 2.9;
    constexpr int kBaselineFound = 8, kBaselineFalse = 131;

    std::string pattern = (fs::temp_directory_path() / "bench-traincascade-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        return 1;
    const fs::path folder = pattern;

    const testdata::PhotoSplit photos = testdata::opencvDocPhotos();
    const std::vector<cv::Mat> backgrounds = testdata::loadGrey(photos.training);
    testdata::LogoCompositor compositor(11);
    std::vector<cv::Mat> samples;
    for (int i = 0; i < 1100; ++i)
        samples.push_back(compositor.sample(backgrounds, {24, 24}));
    testdata::writeSampleFile((folder / "pos.vec").string(), samples);
    testdata::writeList((folder / "bg.txt").string(), photos.training);

    const std::vector<std::string> arguments = {
        "-data", (folder / "classifier").string(), "-vec", (folder / "pos.vec").string(), "-bg",
        (folder / "bg.txt").string(), "-numPos", "1000", "-numNeg", "2000", "-numStages", "10", "-w", "24", "-h", "24",
        "-mode", "BASIC", "-numThreads", "2"};
    const auto start = std::chrono::steady_clock::now();
    const testdata::ProgramResult run = testdata::runProgram(TRAINCASCADE_PROGRAM, arguments);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (run.exitCode != 0) {
        std::printf("training failed:\n%s\n", run.output.c_str());
        return 1;
    }

    // Overall rates: the products of the stages' rates on their own training windows.
    double hitRate = 1, falseAlarmRate = 1;
    int stages = 0;
    const std::regex summary("Stage [0-9]+ done: .* hit rate ([0-9.]+), false alarm rate ([0-9.]+).*");
    std::istringstream lines(run.output);
    for (std::string line; std::getline(lines, line);) {
        std::smatch match;
        if (std::regex_match(line, match, summary)) {
            std::printf("%s\n", line.c_str());
            hitRate *= std::stod(match[1]);
            falseAlarmRate *= std::stod(match[2]);
            ++stages;
        }
    }
    const auto scenes = testdata::makeHeldOutScenes(photos.heldOut, 36, 80, 5);
    const testdata::DetectionScore score =
        testdata::scoreDetections(scenes, (folder / "classifier" / "cascade.xml").string());
    const double memoryGiB = run.peakMemoryKb / 1024.0 / 1024.0;

    std::printf("stages trained:        %d\n", stages);
    std::printf("time:                  %.1f s (baseline %.0f s, %.1fx faster)\n", seconds, kBaselineSeconds,
                kBaselineSeconds / seconds);
    std::printf("hit rate:              %.4f\n", hitRate);
    std::printf("false alarm rate:      %.3g\n", falseAlarmRate);
    std::printf("peak memory:           %.2f GiB (baseline %.1f GiB)\n", memoryGiB, kBaselineMemoryGiB);
    std::printf("held-out objects:      %d of %zu found, %d false detections (baseline %d of 12, %d)\n", score.found,
                scenes.size(), score.falseDetections, kBaselineFound, kBaselineFalse);
    fs::remove_all(folder);
    return 0;
}
