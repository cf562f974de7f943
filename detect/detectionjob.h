#pragma once

#include "base/imagerect.h"
#include "catalogue/memtable.h"
#include "detect/cascadewalk.h"

#include <QImage>
#include <QPalette>
#include <QString>
#include <QStringList>

#include <functional>
#include <string>
#include <vector>

namespace rastrel {

// One showing of an image: what a worker needs to decode it and run the enabled cascades on it,
// copied from the window so that the window may change meanwhile.
struct DetectionJob
{
    // Tells the results of this showing from those of an earlier one.
    quint64 request = 0;
    QString fileName;
    QString exeFolder;
    // The cascade list in the table's binary form, and its columns.
    std::vector<ColumnDef> cascadeListColumns;
    std::string cascadeList;
    // Resolves system colours of the cascades' Color properties.
    QPalette palette;
};

// A piece of a showing's result, handed to the window as soon as it is known: first the decoded
// image, then each cascade's detections, then the end.
struct DetectionStep
{
    enum class Kind { Decoded, Cascade, Done };

    quint64 request = 0;
    Kind kind = Kind::Done;
    // Log lines, in the order the window shows them.
    QStringList logLines;
    // Decoded and Cascade: the untouched picture and the one with every box drawn so far; null
    // pictures when the file could not be decoded.
    QImage untouched;
    QImage drawn;
    // Cascade: the cascade's detections in reading order, and their colour, 0x00BBGGRR.
    std::vector<ImageRect> boxes;
    quint32 color = 0;
};

// Decodes the image and runs the enabled cascades with detect, reporting each step as it is
// done. abandoned() is asked before each piece of work; once it says so, the job ends without
// reporting more. An error ends the walk with the log line "Error: " and its text.
void runDetectionJob(const DetectionJob &job, const CascadeDetector &detect, const std::function<bool()> &abandoned,
    const std::function<void(DetectionStep &&)> &report);

} // namespace rastrel
