// The sample generator on a training-sized job: 1,200 samples of 24 x 24 from opencv-doc's logo
// over opencv-doc's photos, run as a child process the way training starts it. Prints samples per
// second and the child's peak memory, against the 82 samples per second and 76 MB that the former
// tool needed on this kind of machine (the goal is at least 3 times that rate).

#include "support/programrun.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int kSamples = 1200;
constexpr int kRuns = 3;
constexpr double kBaselineRate = 82.0;
constexpr double kBaselineMegabytes = 76.0;

struct Measurement
{
    double seconds;
    double peakMegabytes;
};

Measurement runOnce(const std::vector<std::string> &arguments)
{
    const auto start = std::chrono::steady_clock::now();
    const rastrel::testdata::ProgramResult run = rastrel::testdata::runProgram(arguments.front(),
        std::vector<std::string>(arguments.begin() + 1, arguments.end()));
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    if (run.exitCode != 0) {
        std::fprintf(stderr, "the sample generator failed:\n%s", run.output.c_str());
        std::exit(1);
    }
    return {elapsed.count(), run.peakMemoryKb / 1024.0};
}

} // namespace

int main()
{
    char pattern[] = "/tmp/bench-createsamples-XXXXXX";
    if (!mkdtemp(pattern))
        return 1;
    const fs::path folder = pattern;
    const fs::path data = OPENCV_DOC_DATA;
    std::vector<std::string> photos;
    for (const fs::directory_entry &entry : fs::directory_iterator(data)) {
        if (entry.path().extension() == ".jpg")
            photos.push_back(entry.path().string());
    }
    std::sort(photos.begin(), photos.end());
    std::ofstream(folder / "bg.txt") << [&] {
        std::string list;
        for (const std::string &photo : photos)
            list += photo + '\n';
        return list;
    }();

    const std::vector<std::string> arguments{CREATESAMPLES_PROGRAM, "-img", (data / "opencv-logo.png").string(), "-bg",
        (folder / "bg.txt").string(), "-vec", (folder / "samples.vec").string(), "-num", std::to_string(kSamples), "-w",
        "24", "-h", "24"};
    std::printf("%d samples of 24 x 24 from opencv-logo.png over %zu photos, best of %d runs\n", kSamples,
        photos.size(), kRuns);
    Measurement best{1e300, 0.0};
    for (int run = 0; run < kRuns; ++run) {
        const Measurement measured = runOnce(arguments);
        best.seconds = std::min(best.seconds, measured.seconds);
        best.peakMegabytes = std::max(best.peakMegabytes, measured.peakMegabytes);
    }
    const double rate = kSamples / best.seconds;
    std::printf("  %.3f s, %.0f samples/s: %.1f x the former %.0f samples/s (goal 3 x)\n", best.seconds, rate,
        rate / kBaselineRate, kBaselineRate);
    std::printf("  peak memory %.1f MB (former tool %.0f MB)\n", best.peakMegabytes, kBaselineMegabytes);
    fs::remove_all(folder);
    return 0;
}
