/*
 * Maps an image path to its two sidecar files, a box file of TAB-joined edges and a label file
 * with one label per line, then reads, appends to, rewrites or renames within them. Readers pair
 * labels with boxes by position, so the two files must stay in step line for line. Every writer
 * builds the complete new bytes of both files before handing them to replaceFilesTogether, so a
 * read or conversion error leaves both files untouched.
 */
#include "annotate/boxfiles.h"

#include "base/ansi.h"
#include "base/fields.h"
#include "base/folderpath.h"
#include "base/integertext.h"
#include "base/textfile.h"

#include <QFileInfo>

#include <array>

namespace rastrel {

QString withExtensionReplaced(const QString &imagePath, QStringView suffix)
{
    // lastIndexOf gives -1 when there is no "/", so the name starts at 0.
    const qsizetype nameStart = imagePath.lastIndexOf(u'/') + 1;
    // A dot before nameStart lies in a folder name: "a.b/c" with ".x" gives "a.b/c.x", while
    // "dir/img.jpg" gives "dir/img.bboxes.tsv".
    const qsizetype dot = imagePath.lastIndexOf(u'.');
    return (dot >= nameStart ? imagePath.left(dot) : imagePath) + suffix.toString();
}

QString boxFileOf(const QString &imagePath)
{
    return withExtensionReplaced(imagePath, u".bboxes.tsv");
}

QString labelFileOf(const QString &imagePath)
{
    return withExtensionReplaced(imagePath, u".bboxes.labels.tsv");
}

int renameLabelInFiles(const QString &folder, const QStringList &entries, const QString &oldName,
    const QString &newName, const JobProgress &progress)
{
    int changedFiles = 0;
    for (qsizetype index = 0; index < entries.size(); ++index) {
        progress.advance(index, entries.size());
        const QString labelFile = labelFileOf(pathInFolder(folder, entries[index]));
        if (!QFileInfo(labelFile).isFile())
            continue;
        TextFileContent content = readTextFile(labelFile);
        bool replaced = false;
        for (QString &line : content.lines) {
            // Only a whole line equal to oldName matches, compared case-sensitively; a line
            // holding extra blanks is left alone.
            if (line == oldName) {
                line = newName;
                replaced = true;
            }
        }
        // Files without a match are not written, so their bytes and times stay as they were.
        if (replaced) {
            writeTextFile(labelFile, content.lines, content.encoding);
            progress.note(labelFile);
            ++changedFiles;
        }
    }
    return changedFiles;
}

std::optional<ImageRect> readBoxLine(QStringView line)
{
    std::array<QStringView, 4> fields;
    if (splitFields(line, FieldSeparators::TabAndBlank, fields) < 4)
        return std::nullopt;
    return ImageRect{toInteger(fields[0]), toInteger(fields[1]), toInteger(fields[2]), toInteger(fields[3])};
}

QString boxLineText(const ImageRect &box)
{
    return QStringLiteral("%1\t%2\t%3\t%4").arg(box.left).arg(box.top).arg(box.right).arg(box.bottom);
}

void readAnnotations(const QString &imagePath, const std::function<void(const Annotation &)> &onBox)
{
    const QString labelFile = labelFileOf(imagePath);
    // A missing label file gives an empty list, and value() then yields an empty label for every
    // box.
    const QStringList labels = QFileInfo(labelFile).isFile() ? readTextFile(labelFile).lines : QStringList();
    const QString boxFile = boxFileOf(imagePath);
    if (!QFileInfo(boxFile).isFile())
        return;
    qsizetype boxNumber = 0;
    for (const QString &line : readTextFile(boxFile).lines) {
        const std::optional<ImageRect> box = readBoxLine(line);
        if (!box)
            continue;
        // boxNumber counts only lines that parsed, so a line with fewer than four fields takes no
        // label; the next box gets the label that line would have had.
        onBox({labels.value(boxNumber), *box});
        ++boxNumber;
    }
}

namespace {

QByteArray existingBytes(const QString &path)
{
    // A missing file counts as empty bytes, so the append starts a new file.
    return QFileInfo::exists(path) ? readWholeFile(path) : QByteArray();
}

} // namespace

void appendAnnotation(const QString &imagePath, const Annotation &annotation)
{
    const QString labelFile = labelFileOf(imagePath);
    const QString boxFile = boxFileOf(imagePath);
    const QString lineEnd = QStringLiteral("\r\n");
    // Both files are read and their appended bytes built before the call, so a failure while
    // reading either one writes nothing.
    replaceFilesTogether({
        {labelFile, withAppendedText(existingBytes(labelFile), annotation.label + lineEnd)},
        {boxFile, withAppendedText(existingBytes(boxFile), boxLineText(annotation.rect) + lineEnd)},
    });
}

void saveAnnotations(const QString &imagePath, const QList<Annotation> &annotations)
{
    QStringList boxLines;
    QStringList labels;
    bool labelsFitAnsi = true;
    for (const Annotation &annotation : annotations) {
        boxLines.append(boxLineText(annotation.rect));
        labels.append(annotation.label);
        // Once a label does not fit, the && skips the test for the rest; one such label makes the
        // whole label file UTF-8.
        labelsFitAnsi = labelsFitAnsi && isAnsiRepresentable(annotation.label);
    }
    // Box lines hold only decimal digits, signs and TABs, so ANSI always holds them.
    replaceFilesTogether({
        {boxFileOf(imagePath), encodeText(boxLines, TextEncoding::Ansi)},
        {labelFileOf(imagePath), encodeText(labels, labelsFitAnsi ? TextEncoding::Ansi : TextEncoding::Utf8Bom)},
    });
}

} // namespace rastrel
