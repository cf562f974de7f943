// Makes a sample file of distorted views of one object over background images, for training a
// Haar cascade. See usageText() for the options.

#include "backgrounds.h"
#include "options.h"
#include "parallel.h"
#include "samplemaker.h"
#include "vecfile.h"

#include <opencv2/core/utility.hpp>
#include <opencv2/imgcodecs.hpp>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <iostream>
#include <new>

namespace {

cv::Mat readObject(const std::string &path)
{
    if (!std::filesystem::exists(path))
        throw std::runtime_error("the object image " + path + " does not exist");
    cv::Mat object = cv::imread(path, cv::IMREAD_GRAYSCALE);
    if (object.empty())
        throw std::runtime_error("cannot decode the object image " + path);
    return object;
}

std::uint64_t clockSeed()
{
    // The tick count since the epoch, in the system clock's own units; two runs started in the
    // same tick get the same seed.
    return static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
}

} // namespace

int main(int argc, char *argv[])
{
    // filename() drops the folder so the usage text shows the bare name; with an empty argv a
    // fixed name is used instead.
    const std::string program = std::filesystem::path(argc > 0 ? argv[0] : "opencv_createsamples").filename();
    rastrel::SampleOptions options;
    try {
        // std::min(argc, 1) skips the program name when there is one and stays inside argv when
        // argc is 0.
        options = rastrel::parseSampleOptions(std::vector<std::string>(argv + std::min(argc, 1), argv + argc));
    } catch (const rastrel::UsageError &error) {
        std::cerr << "Error: " << error.what() << "\n\n" << rastrel::usageText(program);
        // Exit code 2 marks a command line that cannot be run, while 1 marks a failure during the
        // run itself.
        return 2;
    }
    if (options.help) {
        std::cout << rastrel::usageText(program);
        return 0;
    }

    try {
        // Samples are made one per thread; OpenCV's own threads would only compete with them.
        cv::setNumThreads(1);
        const unsigned threads = rastrel::coreCount();
        // The object is read and the maker built before any background is decoded, so an unusable
        // object image fails first.
        const rastrel::SampleMaker maker(readObject(options.objectImage), options);
        const auto backgrounds = rastrel::BackgroundSet::load(options.backgroundList, threads, std::cerr);
        rastrel::VecFileWriter writer(options.vecFile, options.width, options.height);
        // Without -rngseed the clock seeds the run. value_or evaluates its argument, so clockSeed
        // is called even when a seed was given.
        rastrel::writeSamples(maker, backgrounds, options.seed.value_or(clockSeed()), options.count, threads, writer);
        // commit is reached only when every batch was written without an exception.
        writer.commit();
        std::cout << "Wrote " << options.count << (options.count == 1 ? " sample of " : " samples of ")
                  << options.width << " x " << options.height << " to " << options.vecFile << '\n';
        return 0;
    } catch (const std::bad_alloc &) {
        std::cerr << "Error: not enough memory for samples of " << options.width << " x " << options.height << '\n';
    } catch (const std::exception &error) {
        std::cerr << "Error: " << error.what() << '\n';
    }
    return 1;
}
