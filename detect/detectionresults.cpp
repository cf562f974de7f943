/*
 * Reads the result files that sit beside the images and turns their score column into whole
 * percents. It also filters an image list down to the images whose results hold a score above a
 * threshold. Lines with too few fields are skipped, while a score that cannot be parsed throws out
 * of the caller.
 */
#include "detect/detectionresults.h"

#include "base/error.h"
#include "base/fields.h"
#include "base/integertext.h"
#include "base/textfile.h"
#include "browse/filelist.h"

#include <QFileInfo>

#include <array>
#include <charconv>
#include <cmath>
#include <limits>

namespace rastrel {
namespace {

Error notAFloat(QStringView text)
{
    return Error(QStringLiteral("'%1' is not a valid floating point value").arg(text));
}

} // namespace

QString resultsFileOf(const QString &imagePath)
{
    // The image's own extension is kept: "a.jpg" gives "a.jpg.bboxes.labelrois.tsv".
    return imagePath + QStringLiteral(".bboxes.labelrois.tsv");
}

double readScore(QStringView text)
{
    // Optional blanks around an optional sign, digits with one "." or "," and an optional exponent.
    std::string number = text.trimmed().toLatin1().toStdString();
    // std::from_chars accepts no leading plus, so one is dropped here; a second one, as in "++1",
    // is refused below.
    if (!number.empty() && number.front() == '+')
        number.erase(0, 1);
    // A comma counts as the decimal point only when there is no dot. "0,75" reads as 0.75, while
    // "1,000.5" keeps its comma and fails the end check.
    if (const auto comma = number.find(','); comma != std::string::npos && number.find('.') == std::string::npos)
        number[comma] = '.';
    if (number.empty() || number.front() == '+')
        throw notAFloat(text);
    double value = 0;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value,
        std::chars_format::general);
    // The whole text must be used up, and out-of-range values are refused. Texts that parse to
    // infinity or NaN are refused by the isfinite test.
    if (error != std::errc() || end != number.data() + number.size() || !std::isfinite(value))
        throw notAFloat(text);
    return value;
}

int scorePercentOf(QStringView text)
{
    // std::nearbyint rounds halves to even in the default rounding mode.
    const double percent = std::nearbyint(readScore(text) * 100.0);
    // Refuses scores whose percent does not fit an int, such as 1e300.
    if (!(percent >= std::numeric_limits<int>::min() && percent <= std::numeric_limits<int>::max()))
        throw notAFloat(text);
    return static_cast<int>(percent);
}

std::optional<ResultLine> readResultLine(QStringView line)
{
    std::array<QStringView, 6> fields;
    // A line with fewer than six fields gives nothing, and readResults skips it.
    if (splitFields(line, FieldSeparators::TabAndBlank, fields) < 6)
        return std::nullopt;
    return ResultLine{fields[0].toString(), scorePercentOf(fields[1]), toInteger(fields[2]), toInteger(fields[3]),
        toInteger(fields[4]), toInteger(fields[5])};
}

std::optional<int> filterScoreOf(QStringView line)
{
    std::array<QStringView, 4> fields;
    // Only four fields are needed here, so a line too short for readResultLine can still count
    // when filtering.
    if (splitFields(line, FieldSeparators::TabAndBlank, fields) < 4)
        return std::nullopt;
    return scorePercentOf(fields[1]);
}

void readResults(const QString &imagePath, const std::function<void(const ResultLine &)> &onLine)
{
    const QString resultsFile = resultsFileOf(imagePath);
    if (!QFileInfo(resultsFile).isFile())
        return;
    for (const QString &line : readTextFile(resultsFile).lines) {
        if (const std::optional<ResultLine> result = readResultLine(line))
            onLine(*result);
    }
}

bool hasResultAbove(const QString &resultsFile, int threshold)
{
    if (!QFileInfo(resultsFile).isFile())
        return false;
    for (const QString &line : readTextFile(resultsFile).lines) {
        // The test is strictly above: a score equal to the threshold does not keep the image.
        if (const std::optional<int> percent = filterScoreOf(line); percent && *percent > threshold)
            return true;
    }
    return false;
}

void keepEntriesWithResultAbove(const QString &folder, QStringList &entries, int threshold)
{
    // A threshold of 0 keeps every entry without opening any results file.
    if (threshold == 0)
        return;
    // Entries in [0, kept) passed, entries in [kept, next) failed, and entries in [next, end) are
    // not looked at yet.
    qsizetype kept = 0;
    qsizetype next = 0;
    // However the pass ends, the entries not yet looked at follow those kept.
    struct Compaction
    {
        QStringList &entries;
        qsizetype &kept;
        qsizetype &next;
        ~Compaction()
        {
            // Drops the failed range, also when hasResultAbove throws part way. With [a, b, c] and
            // only b passing, the swap gives [b, a, c], kept ends at 1 and next at 3, and removing
            // two entries from 1 leaves [b].
            entries.remove(kept, next - kept);
        }
    } compaction{entries, kept, next};
    for (; next < entries.size(); ++next) {
        // Swapping keeps the passing entries in their original order, since kept never passes
        // next.
        if (hasResultAbove(resultsFileOf(pathInFolder(folder, entries[next])), threshold))
            entries.swapItemsAt(kept++, next);
    }
}

} // namespace rastrel
