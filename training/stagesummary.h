#pragma once

// The trainer's summary line of a finished stage, and its reading. Plain C++ without Qt: the
// trainer prints the line, the window and the command line read it back.

#include <optional>
#include <string>
#include <string_view>

namespace rastrel {

struct StageSummary
{
    // Counted from 0.
    int stage = 0;
    int weakClassifiers = 0;
    // Of the stage on its own positive and negative training sets.
    double hitRate = 0;
    double falseAlarmRate = 0;
    // Negatives the stages before it still accepted over the windows looked at to find them:
    // the false-alarm rate of the cascade so far.
    double acceptanceRatio = 0;
    double seconds = 0;

    friend bool operator==(const StageSummary &, const StageSummary &) = default;
};

// "Stage 3 done: 12 weak classifiers, hit rate 0.995000, false alarm rate 0.480000, acceptance
// ratio 0.0123, 12.3 s". Numbers are written with "." whatever the locale.
std::string stageSummaryLine(const StageSummary &summary);

// The summary a line holds; none for any other line. Blanks and line ends around it are allowed.
std::optional<StageSummary> readStageSummaryLine(std::string_view line);

} // namespace rastrel
