#pragma once

#include "trainingoptions.h"

#include <cstdint>
#include <optional>
#include <string>

namespace rastrel::traincascade {

// How many features generateHaarFeatures gives for the window, counted without making them.
std::uint64_t haarFeatureCount(int width, int height, HaarMode mode);

// Bytes the feature table of the options' window size takes while training.
std::uint64_t featureTableBytes(int width, int height, HaarMode mode);

// The bytes of binned feature values a stage keeps: two thirds of -precalcValBufSize, which
// bounds the stage as a whole; the other third is left for its windows, the feature tables, the
// pictures being mined and the program itself. Bins past it are recomputed when needed.
std::uint64_t keptBinBytes(const TrainingOptions& options);

// Throws TrainingError, giving the window size, the table's size and the budget, when the
// feature table would take more than -maxFeatureTableMb.
void checkFeatureTableBudget(const TrainingOptions& options);

// The most pixels a background image may have to be decoded: 100 million, or the whole number in
// the environment variable RASTREL_MAX_IMAGE_PIXELS (the window's limit).
std::uint64_t maxImagePixels();

// Width and height from a PNG, JPEG or BMP file's header, without decoding the pixels; nothing
// when the file cannot be read or has another format.
std::optional<std::pair<std::uint32_t, std::uint32_t>> imageHeaderSize(const std::string& path);

} // namespace rastrel::traincascade
