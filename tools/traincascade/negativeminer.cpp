#include "negativeminer.h"

#include "trainingbudget.h"
#include "trainingerror.h"

#include "base/backgroundlist.h"

#include <opencv2/core/utility.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <numeric>
#include <span>

namespace rastrel::traincascade {

namespace {

constexpr double kScaleStep = 1.2;
constexpr std::uint64_t kBatchWindows = 8192;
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

int NegativeMiner::visit(ImageState& state, const Cascade& cascade, int quota, std::uint64_t enoughExamined,
                         TrainingSamples& samples, Result& result)
{
    const cv::Mat original =
        state.image.grey.empty() ? cv::imread(state.image.path, cv::IMREAD_GRAYSCALE) : state.image.grey;
    if (original.cols != state.image.width || original.rows != state.image.height) {
        state.cursor = state.windowCount; // changed or vanished since the start: leave it
        return 0;
    }
    const bool withTilted = cascade.usesTiltedFeatures();
    const size_t patchSize = size_t(m_width) * m_height;

    // Enough windows per visit for the quota at a low acceptance, without draining one picture.
    const std::uint64_t visitLimit = std::max<std::uint64_t>(4 * kBatchWindows, state.windowCount / 4);
    std::uint64_t visited = 0;
    int found = 0;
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
    std::vector<std::uint8_t> patches;
    std::vector<std::uint32_t> patchOf;
    std::uint64_t spanCap = visitLimit;
    while (found < quota && state.cursor < state.windowCount && visited < visitLimit
           && result.examined < enoughExamined) {
        // A span of the scrambled order long enough for the quota at the acceptance last seen here,
        // looked at one pyramid level at a time so that only that level is held.
        const double expected = 2.0 * (quota - found) / std::max(state.acceptance, 1e-7);
        // A span examines at most its length, so stopping at enoughExamined overshoots by a batch at most.
        const std::uint64_t room = std::min({state.windowCount - state.cursor, visitLimit - visited,
                                             std::max(kBatchWindows, enoughExamined - result.examined)});
        const std::uint64_t span = std::min(
            {room, spanCap, std::max<std::uint64_t>(kBatchWindows, std::uint64_t(std::min(expected, 1e12)))});
        const std::uint64_t start = state.cursor;
        verdicts.assign(span, kFlat);
        patchOf.assign(span, 0);
        patches.clear();
        // Far more accepted windows than the quota means the acceptance was misjudged: the span is
        // then looked at again, shorter, instead of holding them all.
        const size_t patchLimit = 4 * size_t(quota - found) + kBatchWindows;
        bool overflow = false;
        const std::uint64_t firstWindow = scrambledWindow(state, start);
        auto nextWindow = [&](std::uint64_t window) {
            window += state.multiplier;
            return window >= state.windowCount ? window - state.windowCount : window;
        };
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
            const RowWindow* windows = byRow.data() + levelStarts[l];
            const int windowCount = static_cast<int>(levelStarts[l + 1] - levelStarts[l]);
            if (windowCount == 0 || overflow)
                continue;
            const cv::Mat picture = levelPicture(original, state.levels[l]);
            integral.compute(picture, withTilted);
            const CascadeEvaluator evaluator(cascade, integral.stride());
            cv::parallel_for_(cv::Range(0, windowCount), [&](const cv::Range& range) {
                for (int j = range.start; j < range.end; ++j) {
                    const RowWindow& window = windows[j];
                    const CascadeEvaluator::Verdict verdict = evaluator.judge(integral, window.x, window.y);
                    verdicts[window.sequence] = verdict == CascadeEvaluator::Verdict::Accepted   ? kAccepted
                                           : verdict == CascadeEvaluator::Verdict::Rejected ? kRejected
                                                                                            : kFlat;
                }
            }, 16);
            for (const RowWindow& window : std::span(windows, size_t(windowCount))) {
                if (verdicts[window.sequence] != kAccepted)
                    continue;
                if (patches.size() / patchSize >= patchLimit) {
                    overflow = true;
                    break;
                }
                patchOf[window.sequence] = static_cast<std::uint32_t>(patches.size() / patchSize);
                for (int row = 0; row < m_height; ++row) {
                    const std::uint8_t* line = picture.ptr<std::uint8_t>(window.y + row) + window.x;
                    patches.insert(patches.end(), line, line + m_width);
                }
            }
        }
        if (overflow) {
            const auto evaluated = static_cast<double>(std::count_if(verdicts.begin(), verdicts.end(),
                                                                     [](std::uint8_t v) { return v != kFlat; }));
            state.acceptance = double(std::count(verdicts.begin(), verdicts.end(), kAccepted)) / evaluated;
            spanCap = std::max<std::uint64_t>(kBatchWindows, span / 2); // no span this short can overflow
            continue;
        }
        std::uint64_t used = span, evaluated = 0, accepted = 0;
        for (std::uint64_t k = 0; k < span; ++k) {
            evaluated += verdicts[k] != kFlat ? 1 : 0;
            if (verdicts[k] != kAccepted)
                continue;
            ++accepted;
            if (samples.add(patches.data() + size_t(patchOf[k]) * patchSize, false))
                ++found;
            if (found == quota) {
                used = k + 1;
                break;
            }
        }
        if (evaluated > 0)
            state.acceptance = double(accepted) / double(evaluated);
        state.cursor += used;
        visited += used;
        result.examined += evaluated;
    }
    return found;
}

NegativeMiner::Result NegativeMiner::mine(const Cascade& cascade, int count, std::uint64_t enoughExamined,
                                          TrainingSamples& samples, const std::function<void(int)>& progress)
{
    Result result;
    const int reportEvery = std::max(1, count / 10);
    int nextReport = reportEvery;
    while (result.found < count && result.examined < enoughExamined) {
        std::vector<size_t> open;
        for (size_t k = 0; k < m_images.size(); ++k) {
            const size_t index = (m_nextImage + k) % m_images.size();
            if (m_images[index].cursor < m_images[index].windowCount)
                open.push_back(index);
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
        // Each image supplies in proportion to its windows, so that the negatives are drawn like the
        // windows a detector meets, not weighted towards the small pictures.
        double windowsLeft = 0;
        for (size_t index : open)
            windowsLeft += double(m_images[index].windowCount);
        for (size_t k = 0; k < open.size() && result.found < count && result.examined < enoughExamined; ++k) {
            const int remaining = count - result.found;
            const double share = double(m_images[open[k]].windowCount) / windowsLeft;
            windowsLeft -= double(m_images[open[k]].windowCount);
            const int quota = std::min(remaining, static_cast<int>(std::ceil(remaining * share - 1e-9)));
            result.found += visit(m_images[open[k]], cascade, quota, enoughExamined, samples, result);
            m_nextImage = (open[k] + 1) % m_images.size();
            if (result.found >= nextReport && result.found < count) {
                progress(result.found);
                nextReport = (result.found / reportEvery + 1) * reportEvery;
            }
        }
    }
    progress(result.found);
    return result;
}

} // namespace rastrel::traincascade
