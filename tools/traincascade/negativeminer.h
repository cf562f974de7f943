#pragma once

#include "cascade.h"
#include "windowevaluation.h"

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace rastrel::traincascade {

struct BackgroundImage {
    std::string path;
    int width = 0;
    int height = 0;
    cv::Mat grey; // kept decoded while the pictures fit the memory budget, else read again per visit
};

// Reads the background list (one image path per line; a relative path is taken from the list's
// folder) and keeps the images that can be read and hold at least one window. Reports each
// skipped image; throws TrainingError when none is left.
std::vector<BackgroundImage> readBackgroundList(const std::string& listPath, int width, int height,
                                                std::ostream& log);

// Finds windows of the background images that the cascade trained so far still accepts: its
// false positives, which the next stage learns to reject. A round visits every window at every
// position and at every scale of an image pyramid (factor 1.2) once, in a scrambled order per
// image so that each visit draws from all over the picture. Each pass looks at the same share of
// every picture's windows and keeps an even random choice of the accepted ones, so that the
// negatives are drawn as a detector meets them: a picture the cascade often accepts supplies
// many, one it rarely accepts few. When a round is over, the next one goes over the images again
// with the grid shifted by a fraction of a pixel and the scales offset, so that it meets windows
// no earlier round looked at. Only one pyramid level of one picture is held at a time.
class NegativeMiner {
public:
    NegativeMiner(std::vector<BackgroundImage> images, int width, int height);

    // After this many rounds the windows are considered used up.
    static constexpr int kMaxRounds = 32;

    struct Result {
        int found = 0;               // windows added to the samples
        std::uint64_t accepted = 0;  // windows the cascade accepted, kept or not
        std::uint64_t examined = 0;  // windows the stages looked at; flat ones never reach them
        bool belowGoal = false;      // stopped early: the acceptance ratio is known to be below the goal
        // The cascade's false alarm rate on the background windows.
        double acceptanceRatio() const { return examined ? double(accepted) / double(examined) : 0.0; }
    };

    // Adds up to `count` accepted windows to `samples` as negatives. Fewer are found when kMaxRounds
    // rounds have looked at every window, or once the acceptance ratio is known to be below
    // `goalAcceptance` (none when 0): when count / goalAcceptance windows have been examined,
    // whatever comes next, or earlier when the ratio measured so far is below it by far more than
    // its sampling error. `progress` receives the running count.
    Result mine(const Cascade& cascade, int count, double goalAcceptance, TrainingSamples& samples,
                const std::function<void(int)>& progress);

    // Windows in one round over all images (rounds differ by a few).
    std::uint64_t totalWindows() const;
    int imageCount() const { return static_cast<int>(m_images.size()); }
    // Rounds begun so far, the first one included.
    int roundsBegun() const { return m_round + 1; }

private:
    struct Level {
        double scale = 1;
        int width = 0;
        int height = 0;
        std::uint64_t firstWindow = 0;
    };
    struct ImageState {
        BackgroundImage image;
        std::vector<Level> levels;
        std::uint64_t windowCount = 0;
        std::uint64_t cursor = 0;
        std::uint64_t multiplier = 1;
        std::uint64_t offset = 0;
    };
    struct WindowPlace {
        int level = 0;
        int x = 0;
        int y = 0;
    };
    class Reservoir;

    void beginRound(ImageState& state, std::uint64_t& seed) const;
    // The window at this place of the scrambled order; the next place's lies `multiplier` further on.
    std::uint64_t scrambledWindow(const ImageState& state, std::uint64_t sequence) const;
    WindowPlace placeOf(const ImageState& state, std::uint64_t window) const;
    cv::Mat levelPicture(const cv::Mat& original, const Level& level) const;
    // Looks at the next `windows` windows of the image, offering the accepted ones to `kept`;
    // returns how many it looked at.
    std::uint64_t examine(ImageState& state, const Cascade& cascade, std::uint64_t windows, std::uint64_t enoughExamined,
                 Reservoir& kept, Result& result);

    std::vector<ImageState> m_images;
    int m_width;
    int m_height;
    int m_round = 0;
    double m_scaleOffset = 0; // this round's: levels are 1.2^(k + offset), shifted by m_shift pixels
    cv::Point2d m_shift;
    double m_acceptance = 1;  // share of the windows looked at in the last pass that were accepted
    std::uint64_t m_randomState = 0x853C49E6748FEA9Bull; // chooses among the accepted windows
};

} // namespace rastrel::traincascade
