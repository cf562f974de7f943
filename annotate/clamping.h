#pragma once

#include "base/jobprogress.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace rastrel {

// The lowest and highest coordinate a clamped box may have.
constexpr int kClampLow = 1;
constexpr int kClampHigh = 395;

// Integer text brought into kClampLow..kClampHigh, as decimal text; other text throws the
// conversion error.
QString clampedCoordinate(QStringView text);

// A box-file line split at TABs only (blanks are no separators here): with four fields or more it
// becomes the four clamped coordinates joined by TABs, further fields dropped; shorter lines stay.
QString clampedBoxLine(const QString &line);

// What clamping a folder would do, told before it is done.
struct ClampPlan
{
    // The box files of the listed images, in list order.
    QStringList boxFiles;
    // Boxes with width and height now that clamping leaves without one or the other.
    int collapsingBoxes = 0;
};

// Reads the box file of every listed image of the folder and counts what clamping would do.
// A bad line throws an error naming the file and its line.
ClampPlan planClamping(const QString &folder, const QStringList &entries, const JobProgress &progress = {});

// Rewrites a box file with every line clamped, in the encoding it was read in, unless that gives
// the bytes it already holds. A bad line throws, naming the file and its line, before anything is
// written, so the file stays as it was. Returns whether the file changed.
bool clampBoxFile(const QString &boxFile);

// Clamps the box file of every listed image of the folder, in list order; images without one are
// passed over. onChanged is told each box file whose content changed. The first error, or a stop
// asked through progress, ends the run; the files finished before it stay rewritten.
void clampBoxFiles(const QString &folder, const QStringList &entries,
    const std::function<void(const QString &)> &onChanged, const JobProgress &progress = {});

// The question asked before clamping: the range, the number of box files and the boxes that
// would lose their width or height.
QString clampQuestion(const ClampPlan &plan);

} // namespace rastrel
