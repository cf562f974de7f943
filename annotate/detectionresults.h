#pragma once

#include "base/jobprogress.h"
#include "base/imagerect.h"

#include <QString>
#include <QStringList>
#include <QStringView>

#include <functional>
#include <optional>

namespace rastrel {

// One line of an outside detector's results file.
struct ResultLine
{
    QString label;
    // The score in percent, rounded halves to even.
    int scorePercent = 0;
    ImageRect rect;
};

// The results file of an image: the whole file name followed by the suffix (road17.jpg has
// road17.jpg.bboxes.labelrois.tsv).
QString resultsFileOf(const QString &imagePath);

// A score's text as a fraction, with "." or "," as the decimal point; other text throws the
// conversion error.
double readScore(QStringView text);
// The fraction times 100, rounded to the nearest whole number, halves to even (0.625 gives 62).
// A score too large for a percentage throws the conversion error.
int scorePercentOf(QStringView text);

// A results line split at every TAB and blank: label, score, left, top, right, bottom, then
// anything. Fewer than six fields give no line; a score or coordinate that does not convert throws.
std::optional<ResultLine> readResultLine(QStringView line);
// The score percentage of a line as the filter sees it: a line with four fields or more has one.
std::optional<int> filterScoreOf(QStringView line);

// Hands each result line of the image's results file to onLine, in file order; a missing file
// gives none. A bad line throws after the lines before it were handed over.
void readResults(const QString &imagePath, const std::function<void(const ResultLine &)> &onLine);

// Whether the results file has a line whose score percentage exceeds threshold; reading stops at
// the first one. A missing file has none.
bool hasResultAbove(const QString &resultsFile, int threshold);

// Keeps the entries of the folder's images that have a result above threshold, in order; a
// threshold of 0 keeps all. When a score does not convert the error is thrown, and when a stop is
// asked through progress JobStopped is; entries then holds the entries kept so far followed by
// those not yet looked at.
void keepEntriesWithResultAbove(
    const QString &folder, QStringList &entries, int threshold, const JobProgress &progress = {});

} // namespace rastrel
