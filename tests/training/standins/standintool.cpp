// A stand-in for the training tools, chosen by the name it is started under:
// - opencv_createsamples writes -num samples of -w x -h into -vec, records its arguments in
//   createsamples.calls (one call per line, TAB between arguments) and copies -bg to
//   samplesneg.copy;
// - opencv_traincascade records its arguments in traincascade.calls, prints the progress lines of
//   -numStages stages (positives from the header of -vec, negatives from the lines of -bg) and
//   writes -data/cascade.xml; with RASTREL_STANDIN_TRAINER_OUTPUT naming a file it prints that
//   recorded output instead, writes the cascade as the trainer keeps the stages it finished, and
//   exits with RASTREL_STANDIN_TRAINER_EXIT (0 when unset); with RASTREL_STANDIN_TRAINER_HOLD_AFTER
//   naming a line of the recording it prints the recording up to that line and then works on
//   until it is stopped;
// - under any other name it prints each argument on a line of its own, in brackets.

#include "base/samplefileformat.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <chrono>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace {

std::map<std::string, std::string> options(int argc, char *argv[])
{
    std::map<std::string, std::string> result;
    for (int i = 1; i + 1 < argc; ++i) {
        if (argv[i][0] == '-')
            result[argv[i]] = argv[i + 1];
    }
    return result;
}

void recordCall(const char *file, int argc, char *argv[])
{
    std::ofstream calls(file, std::ios::app | std::ios::binary);
    for (int i = 1; i < argc; ++i)
        calls << (i > 1 ? "\t" : "") << argv[i];
    calls << '\n';
}

int createSamples(int argc, char *argv[])
{
    recordCall("createsamples.calls", argc, argv);
    auto given = options(argc, argv);
    const int count = std::stoi(given["-num"]);
    const int size = std::stoi(given["-w"]) * std::stoi(given["-h"]);
    std::ifstream background(given["-bg"], std::ios::binary);
    std::ofstream("samplesneg.copy", std::ios::binary) << background.rdbuf();
    std::ofstream vec(given["-vec"], std::ios::binary);
    vec << rastrel::samplefile::encodeHeader({count, size});
    // Sample bytes that differ from image to image and from sample to sample.
    const std::string &image = given["-img"];
    for (int sample = 0; sample < count; ++sample) {
        vec.put(0);
        for (int value = 0; value < 2 * size; ++value)
            vec.put(static_cast<char>(image.size() * 7 + image.back() + sample * 3 + value));
    }
    std::printf("Done. Created %d samples\n", count);
    return vec ? 0 : 1;
}

int trainCascade(int argc, char *argv[])
{
    recordCall("traincascade.calls", argc, argv);
    auto given = options(argc, argv);
    std::ifstream vec(given["-vec"], std::ios::binary);
    unsigned char header[4] = {};
    vec.read(reinterpret_cast<char *>(header), 4);
    const int positives = header[0] | header[1] << 8;
    std::ifstream background(given["-bg"], std::ios::binary);
    const std::string lines((std::istreambuf_iterator<char>(background)), std::istreambuf_iterator<char>());
    int negatives = 0;
    for (char c : lines)
        negatives += c == '\n';
    const int stages = std::stoi(given["-numStages"]);
    if (const char *recorded = std::getenv("RASTREL_STANDIN_TRAINER_OUTPUT")) {
        std::ifstream output(recorded, std::ios::binary);
        const char *holdAfter = std::getenv("RASTREL_STANDIN_TRAINER_HOLD_AFTER");
        for (std::string line; std::getline(output, line);) {
            std::printf("%s\n", line.c_str());
            if (holdAfter && line == holdAfter) {
                std::fflush(stdout);
                for (;;)
                    std::this_thread::sleep_for(std::chrono::seconds(1));
            }
        }
    }
    for (int stage = 0; !std::getenv("RASTREL_STANDIN_TRAINER_OUTPUT") && stage < stages; ++stage) {
        std::printf("\n===== TRAINING %d-stage =====\n", stage);
        // Counters are rewritten in place, as console tools do.
        for (int i = 1; i <= positives; ++i)
            std::printf("POS current samples: %d\r", i);
        std::printf("\nNEG current samples: %d\r\n", negatives);
    }
    std::ofstream cascade(given["-data"] + "/cascade.xml", std::ios::binary);
    cascade << "<?xml version=\"1.0\"?>\n<opencv_storage>\n<cascade>\n  <stageNum>" << stages
            << "</stageNum>\n</cascade>\n<Cascade>kept</Cascade>\n<cascade>\n</cascade>\n</opencv_storage>\n";
    const char *exitCode = std::getenv("RASTREL_STANDIN_TRAINER_EXIT");
    return !cascade ? 1 : exitCode ? std::atoi(exitCode) : 0;
}

} // namespace

int main(int argc, char *argv[])
{
    const char *slash = std::strrchr(argv[0], '/');
    const std::string name = slash ? slash + 1 : argv[0];
    if (name == "opencv_createsamples")
        return createSamples(argc, argv);
    if (name == "opencv_traincascade")
        return trainCascade(argc, argv);
    for (int i = 1; i < argc; ++i)
        std::printf("[%s]\n", argv[i]);
    return 0;
}
