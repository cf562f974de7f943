#pragma once

#include "cascade.h"
#include "trainingoptions.h"

#include <string>

namespace rastrel::traincascade {

// Cascade files in the layout cv::CascadeClassifier reads: a "cascade" map with the stage and
// feature parameters, the stages (threshold and weak trees; per tree node left, right, feature
// index, then a Haar node's threshold or an LBP node's eight 32-bit masks of the codes that go
// left) and the features used. Every file is written to a temporary name first, each write and the
// flush to the disk checked, and then renamed over the old one; a failed write throws
// TrainingError and leaves the old file as it was.
void writeCascadeFile(const std::string& path, const Cascade& cascade, const TrainingOptions& options);

// The older layout with the features inside the tree nodes, for -baseFormatSave; Haar only.
void writeOldFormatCascadeFile(const std::string& path, const Cascade& cascade);

// One stage as a cascade of its own, so a later run can pick the training up from it.
void writeStageFile(const std::string& path, const Cascade& cascade, int stage, const TrainingOptions& options);

// Reads a file written by writeCascadeFile or writeStageFile; throws TrainingError naming what is
// damaged. Every number is checked before use: each feature lies inside the file's window, each
// tree node names an existing feature and child.
Cascade readCascadeFile(const std::string& path);
// The same from the file's text; path only names the file in messages.
Cascade readCascadeText(const std::string& text, const std::string& path);

// The training parameters, params.xml.
void writeParametersFile(const std::string& path, const TrainingOptions& options);
// Throws TrainingError when stages in the folder were trained for another window or feature set.
void checkParametersFile(const std::string& path, const TrainingOptions& options);
void checkParametersText(const std::string& text, const std::string& path, const TrainingOptions& options);

} // namespace rastrel::traincascade
