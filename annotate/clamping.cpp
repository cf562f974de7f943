/*
 * Brings the four coordinates of every box line into kClampLow..kClampHigh in two passes that
 * share existingBoxFiles and clampedLines. planClamping clamps each file in memory only, counting
 * boxes that had area before and lose it after, so clampQuestion can ask before anything changes.
 * clampBoxFiles lists the files again and rewrites each one through clampBoxFile; it does not use
 * the plan. clampedLines turns any conversion failure into an Error naming the file and its
 * 1-based line.
 */
#include "annotate/clamping.h"

#include "annotate/boxfiles.h"
#include "base/error.h"
#include "base/fields.h"
#include "base/integertext.h"
#include "base/textfile.h"
#include "base/folderpath.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <array>

namespace rastrel {

QString clampedCoordinate(QStringView text)
{
    // "-7" gives "1", "400" gives "395" and "12" stays "12".
    return QString::number(std::clamp(toInteger(text), kClampLow, kClampHigh));
}

QString clampedBoxLine(const QString &line)
{
    std::array<QStringView, 4> fields;
    // A line whose fields are split by blanks, such as "3 4 5 6", is one field here and comes back
    // unchanged.
    if (splitFields(line, FieldSeparators::Tab, fields) < 4)
        return line;
    // "0\t10\t500\t20\textra" becomes "1\t10\t395\t20".
    return clampedCoordinate(fields[0]) + u'\t' + clampedCoordinate(fields[1]) + u'\t' + clampedCoordinate(fields[2])
        + u'\t' + clampedCoordinate(fields[3]);
}

namespace {

// The box files of the listed images that exist, in list order.
QStringList existingBoxFiles(const QString &folder, const QStringList &entries)
{
    QStringList boxFiles;
    for (const QString &entry : entries) {
        const QString boxFile = boxFileOf(pathInFolder(folder, entry));
        if (QFileInfo(boxFile).isFile())
            boxFiles.append(boxFile);
    }
    return boxFiles;
}

// Clamps every line of the file's text; an error names the file and the line.
QStringList clampedLines(const QString &boxFile, const QStringList &lines)
{
    QStringList clamped;
    clamped.reserve(lines.size());
    for (qsizetype i = 0; i < lines.size(); ++i) {
        try {
            // The result holds exactly one line per input line, so the planning pass can index
            // clamped and lines alike.
            clamped.append(clampedBoxLine(lines[i]));
        } catch (const std::exception &error) {
            // Any std::exception, not just Error, is caught and rethrown with the file and the
            // 1-based line in front of its text.
            throw Error(QStringLiteral("%1, line %2: %3")
                            .arg(QDir::toNativeSeparators(boxFile))
                            .arg(i + 1)
                            .arg(errorText(error)));
        }
    }
    return clamped;
}

bool hasArea(const std::array<QStringView, 4> &edges)
{
    // Right and bottom lie just past the box, so "5 5 5 9" has no width.
    return toInteger(edges[2]) > toInteger(edges[0]) && toInteger(edges[3]) > toInteger(edges[1]);
}

} // namespace

ClampPlan planClamping(const QString &folder, const QStringList &entries, const JobProgress &progress)
{
    ClampPlan plan;
    plan.boxFiles = existingBoxFiles(folder, entries);
    for (qsizetype index = 0; index < plan.boxFiles.size(); ++index) {
        progress.advance(index, plan.boxFiles.size());
        const QString &boxFile = plan.boxFiles[index];
        const QStringList lines = readTextFile(boxFile).lines;
        // Clamping runs before counting, so a bad line anywhere throws before the file adds to the
        // count.
        const QStringList clamped = clampedLines(boxFile, lines);
        for (qsizetype i = 0; i < lines.size(); ++i) {
            std::array<QStringView, 4> before;
            std::array<QStringView, 4> after;
            // Lines with fewer than four TAB fields were left as they were and cannot collapse.
            if (splitFields(lines[i], FieldSeparators::Tab, before) < 4)
                continue;
            // A clamped line always has exactly four TAB fields, so the count goes unchecked.
            splitFields(clamped[i], FieldSeparators::Tab, after);
            // "400 0 500 10" has area, but once clamped to "395 1 395 10" it has none and is
            // counted; boxes already flat are not counted.
            if (hasArea(before) && !hasArea(after))
                ++plan.collapsingBoxes;
        }
    }
    return plan;
}

bool clampBoxFile(const QString &boxFile)
{
    const QByteArray bytes = readWholeFile(boxFile);
    const TextFileContent content = decodeText(bytes);
    // Conversion throws here, before replaceFile, so a bad line leaves the file unwritten.
    const QByteArray clamped = encodeText(clampedLines(boxFile, content.lines), content.encoding);
    // Equal bytes mean nothing changed, and the file keeps its time.
    if (clamped == bytes)
        return false;
    replaceFile(boxFile, clamped);
    return true;
}

void clampBoxFiles(const QString &folder, const QStringList &entries,
    const std::function<void(const QString &)> &onChanged, const JobProgress &progress)
{
    const QStringList boxFiles = existingBoxFiles(folder, entries);
    for (qsizetype index = 0; index < boxFiles.size(); ++index) {
        progress.advance(index, boxFiles.size());
        if (clampBoxFile(boxFiles[index]))
            onChanged(boxFiles[index]);
    }
}

QString clampQuestion(const ClampPlan &plan)
{
    return QStringLiteral("Bring every coordinate of %1 box files into %2..%3? %4 boxes would lose their whole "
                          "width or height.")
        .arg(plan.boxFiles.size())
        .arg(kClampLow)
        .arg(kClampHigh)
        .arg(plan.collapsingBoxes);
}

} // namespace rastrel
