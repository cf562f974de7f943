#include "negativeminer.h"

#include "trainingerror.h"

#include "base/backgroundlist.h"

#include <opencv2/core/utility.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <numeric>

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
    int named = 0, unreadable = 0, tooSmall = 0;
    size_t decodedBytes = 0;
    for (const std::filesystem::path path : *paths) {
        ++named;
        const cv::Mat image = cv::imread(path.string(), cv::IMREAD_GRAYSCALE);
        if (image.empty()) {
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
                            + std::to_string(tooSmall) + " are smaller than the " + std::to_string(width) + " x "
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
        for (double scale = 1.0;; scale *= kScaleStep) {
            Level level;
            level.scale = scale;
            level.width = static_cast<int>(std::lround(state.image.width / scale));
            level.height = static_cast<int>(std::lround(state.image.height / scale));
            if (level.width < width || level.height < height)
                break;
            level.firstWindow = state.windowCount;
            state.windowCount += std::uint64_t(level.width - width + 1) * std::uint64_t(level.height - height + 1);
            state.levels.push_back(level);
        }
        seed = seed * 6364136223846793005ull + 1442695040888963407ull;
        state.multiplier = coprimeMultiplier(state.windowCount, seed >> 11);
        state.offset = (seed >> 7) % std::max<std::uint64_t>(1, state.windowCount);
        m_images.push_back(std::move(state));
    }
}

std::uint64_t NegativeMiner::totalWindows() const
{
    std::uint64_t total = 0;
    for (const ImageState& state : m_images)
        total += state.windowCount;
    return total;
}

int NegativeMiner::visit(ImageState& state, const Cascade& cascade, int quota, TrainingSamples& samples,
                         Result& result)
{
    const cv::Mat original =
        state.image.grey.empty() ? cv::imread(state.image.path, cv::IMREAD_GRAYSCALE) : state.image.grey;
    if (original.cols != state.image.width || original.rows != state.image.height) {
        state.cursor = state.windowCount; // changed or vanished since the start: leave it
        return 0;
    }
    const bool withTilted = cascade.usesTiltedFeatures();
    std::vector<cv::Mat> pictures(state.levels.size());
    std::vector<IntegralImages> integrals(state.levels.size());
    std::vector<CascadeEvaluator> evaluators;
    for (size_t l = 0; l < state.levels.size(); ++l) {
        const Level& level = state.levels[l];
        if (l == 0)
            pictures[l] = original;
        else
            cv::resize(original, pictures[l], cv::Size(level.width, level.height), 0, 0, cv::INTER_LINEAR);
        integrals[l].compute(pictures[l], withTilted);
        evaluators.emplace_back(cascade, integrals[l].stride());
    }

    auto locate = [&](std::uint64_t sequence, int& levelIndex, int& x, int& y) {
        const std::uint64_t window = static_cast<std::uint64_t>(
            (WideUnsigned(state.multiplier) * sequence + state.offset) % state.windowCount);
        levelIndex = static_cast<int>(state.levels.size()) - 1;
        while (state.levels[levelIndex].firstWindow > window)
            --levelIndex;
        const Level& level = state.levels[levelIndex];
        const std::uint64_t local = window - level.firstWindow;
        const std::uint64_t columns = std::uint64_t(level.width - m_width + 1);
        x = static_cast<int>(local % columns);
        y = static_cast<int>(local / columns);
    };

    // Enough windows per visit for the quota at a low acceptance, without draining one picture.
    const std::uint64_t visitLimit = std::max<std::uint64_t>(4 * kBatchWindows, state.windowCount / 4);
    std::uint64_t visited = 0;
    int found = 0;
    // Flat windows never reach the detector's stages, so they count neither as accepted nor as examined.
    enum Verdict : std::uint8_t { kFlat, kRejected, kAccepted };
    std::vector<std::uint8_t> verdicts;
    std::vector<std::uint8_t> patch(size_t(m_width) * m_height);
    while (found < quota && state.cursor < state.windowCount && visited < visitLimit) {
        const std::uint64_t batch = std::min({kBatchWindows, state.windowCount - state.cursor, visitLimit - visited});
        verdicts.assign(batch, kFlat);
        const std::uint64_t start = state.cursor;
        cv::parallel_for_(cv::Range(0, static_cast<int>(batch)), [&](const cv::Range& range) {
            for (int k = range.start; k < range.end; ++k) {
                int levelIndex = 0, x = 0, y = 0;
                locate(start + k, levelIndex, x, y);
                const IntegralImages& integral = integrals[levelIndex];
                float factor = 0;
                if (!windowNormFactor(integral.sumAt(x, y), integral.squaredSumAt(x, y), integral.stride(), m_width,
                                      m_height, factor)) {
                    verdicts[k] = kFlat;
                    continue;
                }
                const bool accepts = evaluators[levelIndex].accepts(integral.sumAt(x, y), integral.tiltedAt(x, y), factor);
                verdicts[k] = accepts ? kAccepted : kRejected;
            }
        }, 16);
        std::uint64_t used = batch;
        std::uint64_t evaluated = 0;
        for (std::uint64_t k = 0; k < batch; ++k) {
            evaluated += verdicts[k] != kFlat ? 1 : 0;
            if (verdicts[k] != kAccepted)
                continue;
            int levelIndex = 0, x = 0, y = 0;
            locate(start + k, levelIndex, x, y);
            const cv::Mat window = pictures[levelIndex](cv::Rect(x, y, m_width, m_height));
            for (int row = 0; row < m_height; ++row)
                std::copy_n(window.ptr<std::uint8_t>(row), m_width, patch.data() + size_t(row) * m_width);
            if (samples.add(patch.data(), false))
                ++found;
            if (found == quota) {
                used = k + 1;
                break;
            }
        }
        state.cursor += used;
        visited += used;
        result.examined += evaluated;
    }
    return found;
}

NegativeMiner::Result NegativeMiner::mine(const Cascade& cascade, int count, TrainingSamples& samples,
                                          const std::function<void(int)>& progress)
{
    Result result;
    const int reportEvery = std::max(1, count / 10);
    int nextReport = reportEvery;
    while (result.found < count) {
        std::vector<size_t> open;
        for (size_t k = 0; k < m_images.size(); ++k) {
            const size_t index = (m_nextImage + k) % m_images.size();
            if (m_images[index].cursor < m_images[index].windowCount)
                open.push_back(index);
        }
        if (open.empty())
            break;
        for (size_t k = 0; k < open.size() && result.found < count; ++k) {
            const int remaining = count - result.found;
            const auto imagesLeft = static_cast<int>(open.size() - k);
            const int quota = (remaining + imagesLeft - 1) / imagesLeft;
            result.found += visit(m_images[open[k]], cascade, quota, samples, result);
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
