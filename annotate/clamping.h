#pragma once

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

// Rewrites a box file with every line clamped, in the encoding it was read in. A bad line throws
// the conversion error with the file and line number before anything is written, so the file
// stays as it was.
void clampBoxFile(const QString &boxFile);

// Clamps the box file of every listed image of the folder, in list order; images without one are
// passed over. onFile is told each box file once it is rewritten. The first error stops the
// run; the files finished before it stay rewritten.
void clampBoxFiles(const QString &folder, const QStringList &entries, const std::function<void(const QString &)> &onFile);

} // namespace rastrel
