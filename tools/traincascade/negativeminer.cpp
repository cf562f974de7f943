#include "negativeminer.h"

#include "trainingbudget.h"
#include "trainingerror.h"

#include "base/backgroundlist.h"

#include <opencv2/core/utility.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <numeric>
#include <span>

namespace rastrel::traincascade {

namespace {

constexpr double kScaleStep = 1.2;
constexpr std::uint64_t kBatchWindows = 8192;
constexpr std::uint64_t kSpanWindows = std::uint64_t(1) << 20;
constexpr int kParallelWindows = 4096;
// Pixels of a level whose integral images are held at once.
constexpr size_t kBandPixels = size_t(1) << 20;
// A pass aims at this many times the windows still wanted, so that one pass is usually enough.
constexpr double kPassYield = 1.5;
// Passes into which the windows up to the goal's count are cut at least.
constexpr double kGoalChecks = 4;
constexpr size_t kDecodedPictureBudget = size_t(256) << 20;

__extension__ typedef unsigned __int128 WideUnsigned;

// A multiplier coprime with the window count makes k -> (a k + c) mod n a permutation.
std::uint64_t coprimeMultiplier(std::uint64_t count, std::uint64_t seed)
{
    if (count <= 2)
        return 1;
    std::uint64_t multiplier = seed % count;
    while (multiplier < 2 || std::gcd(multiplier, count) != 1)
        multiplier = (multiplier + 1) % count;
    return multiplier;
}

} // namespace

std::vector<BackgroundImage> readBackgroundList(const std::string& listPath, int width, int height, std::ostream& log)
{
    const std::optional<std::vector<std::string>> paths = backgroundImagePaths(listPath);
    if (!paths)
        throw TrainingError("Cannot open the background list \"" + listPath + "\".");
    std::vector<BackgroundImage> images;
    int named = 0, unreadable = 0, tooSmall = 0, tooLarge = 0;
    const std::uint64_t pixelLimit = maxImagePixels();
    size_t decodedBytes = 0;
    for (const std::filesystem::path path : *paths) {
        ++named;
        const auto claimed = imageHeaderSize(path.string());
        if (claimed && std::uint64_t(claimed->first) * claimed->second > pixelLimit) {
            ++tooLarge;
            log << "Skipping background image \"" << path.string() << "\": " << claimed->first << " x "
                << claimed->second << " is more than the " << pixelLimit
                << " pixels an image may have (RASTREL_MAX_IMAGE_PIXELS)." << std::endl;
            continue;
        }
        const cv::Mat image = cv::imread(path.string(), cv::IMREAD_GRAYSCALE);
        if (!image.empty() && std::uint64_t(image.total()) > pixelLimit) {
            ++tooLarge;
            log << "Skipping background image \"" << path.string() << "\": " << image.cols << " x " << image.rows
                << " is more than the " << pixelLimit << " pixels an image may have (RASTREL_MAX_IMAGE_PIXELS)."
                << std::endl;
        } else if (image.empty()) {
            ++unreadable;
            log << "Skipping background image \"" << path.string() << "\": it cannot be read." << std::endl;
        } else if (image.cols < width || image.rows < height) {
            ++tooSmall;
            log << "Skipping background image \"" << path.string() << "\": " << image.cols << " x " << image.rows
                << " is smaller than the " << width << " x " << height << " window." << std::endl;
        } else {
            decodedBytes += image.total();
            images.push_back({path.string(), image.cols, image.rows,
                              decodedBytes <= kDecodedPictureBudget ? image : cv::Mat()});
        }
    }
    if (named == 0)
        throw TrainingError("The background list \"" + listPath + "\" names no image.");
    if (images.empty()) {
        throw TrainingError("None of the " + std::to_string(named) + " images named in the background list \""
                            + listPath + "\" can be used: " + std::to_string(unreadable) + " cannot be read, "
                            + std::to_string(tooLarge) + " have more than " + std::to_string(pixelLimit)
                            + " pixels, " + std::to_string(tooSmall) + " are smaller than the " + std::to_string(width) + " x "
                            + std::to_string(height) + " window. Add readable pictures without the object, "
                            "larger than the window.");
    }
    return images;
}

NegativeMiner::NegativeMiner(std::vector<BackgroundImage> images, int width, int height)
    : m_width(width), m_height(height)
{
    std::uint64_t seed = 0x9E3779B97F4A7C15ull;
    for (BackgroundImage& image : images) {
        ImageState state;
        state.image = std::move(image);
        beginRound(state, seed);
        m_images.push_back(std::move(state));
    }
}

void NegativeMiner::beginRound(ImageState& state, std::uint64_t& seed) const
{
    state.levels.clear();
    state.windowCount = 0;
    state.cursor = 0;
    for (int k = 0;; ++k) {
        Level level;
        level.scale = std::pow(kScaleStep, k + m_scaleOffset);
        if (m_round == 0) {
            level.width = static_cast<int>(std::lround(state.image.width / level.scale));
            level.height = static_cast<int>(std::lround(state.image.height / level.scale));
        } else {
            level.width = static_cast<int>(std::floor(state.image.width / level.scale - m_shift.x));
            level.height = static_cast<int>(std::floor(state.image.height / level.scale - m_shift.y));
        }
        if (level.width < m_width || level.height < m_height)
            break;
        level.firstWindow = state.windowCount;
        state.windowCount += std::uint64_t(level.width - m_width + 1) * std::uint64_t(level.height - m_height + 1);
        state.levels.push_back(level);
    }
    seed = seed * 6364136223846793005ull + 1442695040888963407ull;
    state.multiplier = coprimeMultiplier(state.windowCount, seed >> 11);
    state.offset = (seed >> 7) % std::max<std::uint64_t>(1, state.windowCount);
}

std::uint64_t NegativeMiner::totalWindows() const
{
    std::uint64_t total = 0;
    for (const ImageState& state : m_images)
        total += state.windowCount;
    return total;
}

std::uint64_t NegativeMiner::scrambledWindow(const ImageState& state, std::uint64_t sequence) const
{
    return static_cast<std::uint64_t>((WideUnsigned(state.multiplier) * sequence + state.offset) % state.windowCount);
}

NegativeMiner::WindowPlace NegativeMiner::placeOf(const ImageState& state, std::uint64_t window) const
{
    // Each level has about 0.7 times the windows of the one before: most lie in the first few.
    WindowPlace place;
    const int lastLevel = static_cast<int>(state.levels.size()) - 1;
    while (place.level < lastLevel && state.levels[place.level + 1].firstWindow <= window)
        ++place.level;
    const Level& level = state.levels[place.level];
    const std::uint64_t local = window - level.firstWindow;
    const std::uint64_t columns = std::uint64_t(level.width - m_width + 1);
    place.x = static_cast<int>(local % columns);
    place.y = static_cast<int>(local / columns);
    return place;
}

cv::Mat NegativeMiner::levelPicture(const cv::Mat& original, const Level& level) const
{
    if (m_round == 0) {
        if (level.width == original.cols && level.height == original.rows)
            return original;
        cv::Mat picture;
        cv::resize(original, picture, cv::Size(level.width, level.height), 0, 0, cv::INTER_LINEAR);
        return picture;
    }
    // Level pixel (x, y) samples the picture at ((x + shift.x + 0.5) scale - 0.5, likewise y),
    // the resize's convention with the grid moved by the round's shift.
    const double s = level.scale;
    const cv::Matx23d map(s, 0, (m_shift.x + 0.5) * s - 0.5, 0, s, (m_shift.y + 0.5) * s - 0.5);
    cv::Mat picture;
    cv::warpAffine(original, picture, map, cv::Size(level.width, level.height),
                   cv::INTER_LINEAR | cv::WARP_INVERSE_MAP, cv::BORDER_REPLICATE);
    return picture;
}

// Keeps an even random choice of at most `capacity` of the windows offered to it (Vitter's
// algorithm R), so that a pass may look at more windows than it needs without holding them all.
class NegativeMiner::Reservoir {
public:
    Reservoir(size_t capacity, size_t patchSize, std::uint64_t& randomState)
        : m_capacity(capacity), m_patchSize(patchSize), m_randomState(randomState)
    {
    }

    // Calls copy(destination) to store the window when it is kept.
    template <class Copy>
    void offer(const Copy& copy)
    {
        ++m_offered;
        if (m_patches.size() < m_capacity * m_patchSize) {
            m_patches.resize(m_patches.size() + m_patchSize);
            copy(m_patches.data() + m_patches.size() - m_patchSize);
            return;
        }
        const std::uint64_t slot = nextRandom() % m_offered;
        if (slot < m_capacity)
            copy(m_patches.data() + slot * m_patchSize);
    }

    size_t size() const { return m_patches.size() / m_patchSize; }
    const std::uint8_t* patch(size_t k) const { return m_patches.data() + k * m_patchSize; }

private:
    std::uint64_t nextRandom() // splitmix64
    {
        std::uint64_t z = (m_randomState += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }

    size_t m_capacity;
    size_t m_patchSize;
    std::uint64_t& m_randomState;
    std::uint64_t m_offered = 0;
    std::vector<std::uint8_t> m_patches;
};

std::uint64_t NegativeMiner::examine(ImageState& state, const Cascade& cascade, std::uint64_t windows,
                                     std::uint64_t enoughExamined, Reservoir& kept, Result& result)
{
    const cv::Mat original =
        state.image.grey.empty() ? cv::imread(state.image.path, cv::IMREAD_GRAYSCALE) : state.image.grey;
    if (original.cols != state.image.width || original.rows != state.image.height) {
        state.cursor = state.windowCount; // changed or vanished since the start: leave it
        return 0;
    }
    const bool withTilted = cascade.usesTiltedFeatures();
    // Flat windows never reach the detector's stages, so they count neither as accepted nor as examined.
    enum Verdict : std::uint8_t { kFlat, kRejected, kAccepted };
    std::vector<std::uint8_t> verdicts;
    // The span's windows grouped by level and, inside a level, by row, so that neighbouring
    // windows share the integral images' cache lines: bucket rowBase[l] + y holds level l's row y.
    // Each is placed twice (to count, then to file it), which costs less than looking its place up.
    struct RowWindow {
        std::uint32_t sequence; // within the span
        int x;
        int y;
    };
    std::vector<RowWindow> byRow;
    std::vector<std::uint32_t> bucketStarts;
    std::vector<size_t> rowBase(state.levels.size() + 1, 0);
    for (size_t l = 0; l < state.levels.size(); ++l)
        rowBase[l + 1] = rowBase[l] + size_t(state.levels[l].height - m_height + 1);
    std::vector<std::uint32_t> levelStarts(state.levels.size() + 1);
    IntegralImages integral;
    std::uint64_t remaining = std::min(windows, state.windowCount - state.cursor);
    std::uint64_t lookedAt = 0;
    while (remaining > 0 && result.examined < enoughExamined) {
        // Spans bound the memory per window; a span examines at most its length, so stopping at
        // enoughExamined overshoots by a batch at most.
        const std::uint64_t span =
            std::min({remaining, kSpanWindows, std::max(kBatchWindows, enoughExamined - result.examined)});
        const std::uint64_t firstWindow = scrambledWindow(state, state.cursor);
        auto nextWindow = [&](std::uint64_t window) {
            window += state.multiplier;
            return window >= state.windowCount ? window - state.windowCount : window;
        };
        verdicts.assign(span, kFlat);
        bucketStarts.assign(rowBase.back() + 1, 0);
        for (std::uint64_t k = 0, window = firstWindow; k < span; ++k, window = nextWindow(window)) {
            const WindowPlace place = placeOf(state, window);
            ++bucketStarts[rowBase[place.level] + size_t(place.y) + 1];
        }
        std::partial_sum(bucketStarts.begin(), bucketStarts.end(), bucketStarts.begin());
        for (size_t l = 0; l <= state.levels.size(); ++l)
            levelStarts[l] = bucketStarts[rowBase[l]];
        byRow.resize(span);
        for (std::uint64_t k = 0, window = firstWindow; k < span; ++k, window = nextWindow(window)) {
            const WindowPlace place = placeOf(state, window);
            byRow[bucketStarts[rowBase[place.level] + size_t(place.y)]++] = {static_cast<std::uint32_t>(k), place.x,
                                                                              place.y};
        }
        for (size_t l = 0; l < state.levels.size(); ++l) {
            const RowWindow* levelWindows = byRow.data() + levelStarts[l];
            const int windowCount = static_cast<int>(levelStarts[l + 1] - levelStarts[l]);
            if (windowCount == 0)
                continue;
            const cv::Mat picture = levelPicture(original, state.levels[l]);
            const CascadeEvaluator evaluator(cascade, picture.cols + 1);
            // The integral images cover a band of rows at a time: a picture of many megapixels
            // would need eight bytes per pixel at once, and rows no window starts in are skipped.
            // A window's sums are the same from any band that holds it.
            const int bandRows = std::max(1, static_cast<int>(kBandPixels / size_t(picture.cols)));
            for (int first = 0; first < windowCount;) {
                const int bandTop = levelWindows[first].y;
                int end = first;
                while (end < windowCount && levelWindows[end].y < bandTop + bandRows)
                    ++end;
                integral.compute(picture.rowRange(bandTop, levelWindows[end - 1].y + m_height), withTilted);
                const auto judgeWindows = [&](const cv::Range& range) {
                    for (int j = range.start; j < range.end; ++j) {
                        const RowWindow& window = levelWindows[j];
                        const CascadeEvaluator::Verdict verdict =
                            evaluator.judge(integral, window.x, window.y - bandTop);
                        verdicts[window.sequence] = verdict == CascadeEvaluator::Verdict::Accepted   ? kAccepted
                                                  : verdict == CascadeEvaluator::Verdict::Rejected ? kRejected
                                                                                                   : kFlat;
                    }
                };
                // A pass takes a few windows from each of many levels: handing those to the thread
                // pool costs more than judging them.
                if (end - first >= kParallelWindows)
                    cv::parallel_for_(cv::Range(first, end), judgeWindows, 16);
                else
                    judgeWindows(cv::Range(first, end));
                for (const RowWindow& window : std::span(levelWindows + first, size_t(end - first))) {
                    if (verdicts[window.sequence] != kAccepted)
                        continue;
                    ++result.accepted;
                    kept.offer([&](std::uint8_t* patch) {
                        for (int row = 0; row < m_height; ++row) {
                            const std::uint8_t* line = picture.ptr<std::uint8_t>(window.y + row) + window.x;
                            std::memcpy(patch + size_t(row) * m_width, line, size_t(m_width));
                        }
                    });
                }
                first = end;
            }
        }
        result.examined += static_cast<std::uint64_t>(std::count_if(
            verdicts.begin(), verdicts.end(), [](std::uint8_t verdict) { return verdict != kFlat; }));
        state.cursor += span;
        remaining -= span;
        lookedAt += span;
    }
    return lookedAt;
}

NegativeMiner::Result NegativeMiner::mine(const Cascade& cascade, int count, double goalAcceptance,
                                          TrainingSamples& samples, const std::function<void(int)>& progress)
{
    Result result;
    // The running count every tenth of the way, also from inside a pass, which can take a while.
    const int reportEvery = std::max(1, count / 10);
    int reported = 0;
    auto report = [&](int found, bool always) {
        if (found != reported && (always || found / reportEvery > reported / reportEvery)) {
            progress(found);
            reported = found;
        }
    };
    // Past this many examined windows the ratio is below the goal whatever comes next.
    const double goal = goalAcceptance;
    const std::uint64_t enoughExamined =
        goal > 0 ? static_cast<std::uint64_t>(std::min(std::ceil(count / goal), 1.8e19))
                 : std::numeric_limits<std::uint64_t>::max();
    while (result.found < count && result.examined < enoughExamined) {
        std::vector<size_t> open;
        double windowsLeft = 0;
        for (size_t k = 0; k < m_images.size(); ++k) {
            if (m_images[k].cursor < m_images[k].windowCount) {
                open.push_back(k);
                windowsLeft += double(m_images[k].windowCount - m_images[k].cursor);
            }
        }
        if (open.empty()) {
            if (m_round + 1 >= kMaxRounds)
                break;
            ++m_round;
            // Irrational steps, so that no two rounds share a scale offset or a shift.
            auto fraction = [](double x) { return x - std::floor(x); };
            m_scaleOffset = fraction(m_round * 0.6180339887498949);
            m_shift = cv::Point2d(fraction(m_round * 0.7548776662466927), fraction(m_round * 0.5698402909980532));
            std::uint64_t seed = 0xD1B54A32D192ED03ull * std::uint64_t(m_round + 1);
            for (ImageState& state : m_images)
                beginRound(state, seed);
            continue;
        }
        // The same share of every picture's windows, enough for somewhat more accepted windows
        // than are wanted at the acceptance last seen; the surplus is dropped evenly.
        const int wanted = count - result.found;
        double share = std::min(1.0, kPassYield * wanted / (m_acceptance * windowsLeft));
        if (goal > 0) // passes small enough to look at the goal a few times before enoughExamined
            share = std::min(share, double(enoughExamined) / kGoalChecks / windowsLeft);
        Reservoir kept(size_t(wanted), size_t(m_width) * m_height, m_randomState);
        const Result before = result;
        std::uint64_t lookedAt = 0;
        for (size_t index : open) {
            ImageState& state = m_images[index];
            const std::uint64_t left = state.windowCount - state.cursor;
            const auto windows = std::max<std::uint64_t>(1, std::uint64_t(std::ceil(share * double(left))));
            lookedAt += examine(state, cascade, windows, enoughExamined, kept, result);
            report(result.found + static_cast<int>(kept.size()), false);
            if (result.examined >= enoughExamined)
                break;
        }
        // Per window looked at, flat ones included, as the share above counts them. None accepted:
        // as if one were, so that the next pass grows by a bounded step.
        const std::uint64_t passAccepted = result.accepted - before.accepted;
        if (lookedAt > 0)
            m_acceptance = double(std::max<std::uint64_t>(passAccepted, 1)) / double(lookedAt);
        for (size_t k = 0; k < kept.size(); ++k)
            result.found += samples.add(kept.patch(k), false) ? 1 : 0;
        report(result.found, true);
        // Whole passes are even samples of the windows: once even a generous bound on the share
        // accepted (about three standard deviations of a count of rare events) is below the goal,
        // looking further would only confirm it.
        const double accepted = double(result.accepted);
        if (goal > 0 && result.found < count && result.examined > 0
            && (accepted + 3 * std::sqrt(accepted) + 3) / double(result.examined) < goal) {
            result.belowGoal = true;
            break;
        }
    }
    if (result.found < count && result.examined >= enoughExamined)
        result.belowGoal = true;
    return result;
}

} // namespace rastrel::traincascade
