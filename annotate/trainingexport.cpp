#include "annotate/trainingexport.h"

#include "annotate/boxfiles.h"
#include "base/error.h"
#include "base/fields.h"
#include "base/textfile.h"
#include "base/folderpath.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <array>

namespace rastrel {
namespace {

// Class positions by case-folded name; the first line of a name wins.
class ClassTable
{
public:
    explicit ClassTable(const QStringList &colorLines)
        : m_count(colorLines.size())
    {
        for (qsizetype index = 0; index < colorLines.size(); ++index)
            m_byFoldedName.insert(colorLines[index].section(u'=', 0, 0).toCaseFolded(), index);
    }

    qsizetype classOf(const QString &label) const { return m_byFoldedName.value(label.toCaseFolded(), -1); }

    // "0 " for the background, then "1 " at the class's position and "0 " elsewhere.
    void appendVector(QString &line, qsizetype classIndex) const
    {
        line += QStringLiteral("0 ");
        for (qsizetype index = 0; index < m_count; ++index)
            line += index == classIndex ? QStringLiteral("1 ") : QStringLiteral("0 ");
    }

private:
    qsizetype m_count;
    QHash<QString, qsizetype> m_byFoldedName;
};

void deleteListFile(const QString &path)
{
    QFile file(path);
    if (file.exists() && !file.remove())
        throw Error(QStringLiteral("Cannot delete file \"%1\". %2").arg(QDir::toNativeSeparators(path), file.errorString()));
}

} // namespace

QStringList trainingListFiles(const QString &folder)
{
    QStringList files;
    for (const char *name : {"train_img_file.txt", "train_roi_file.txt", "train.nrRois.txt", "train.roilabels.txt"})
        files.append(pathInFolder(folder, QString::fromLatin1(name)));
    return files;
}

TidiedBoxFile tidyBoxFile(const QString &boxFile)
{
    const QByteArray before = readWholeFile(boxFile);
    TextFileContent content = decodeText(before);
    for (QString &line : content.lines) {
        if (line.endsWith(u'\t'))
            line.chop(1);
    }
    const QByteArray after = encodeText(content.lines, content.encoding);
    // Rewriting the same bytes would change nothing but the file's time.
    const bool rewritten = after != before;
    if (rewritten)
        replaceFile(boxFile, after);
    return {content.lines, rewritten};
}

void exportTrainingLists(const QString &folder, const QStringList &entries, const QStringList &colorLines,
    const ExportProgress &progress)
{
    // The lists are built in memory and replace the old ones together at the end, so a stopped or
    // failed export leaves the earlier lists whole.
    const QStringList listFiles = trainingListFiles(folder);
    QString imageList;
    QString roiList;
    QString countList;
    QString classList;
    const ClassTable classes(colorLines);
    const QString lineEnd = QStringLiteral("\r\n");

    int imageNumber = 0;
    for (qsizetype entryIndex = 0; entryIndex < entries.size(); ++entryIndex) {
        progress.job.advance(entryIndex, entries.size());
        const QString imagePath = pathInFolder(folder, entries[entryIndex]);
        const QString boxFile = boxFileOf(imagePath);
        if (!QFileInfo(boxFile).isFile())
            continue;
        const TidiedBoxFile tidied = tidyBoxFile(boxFile);
        if (tidied.rewritten && progress.boxFileRewritten)
            progress.boxFileRewritten(boxFile);
        const QStringList &boxLines = tidied.lines;
        const QString labelFile = labelFileOf(imagePath);
        QStringList labels;
        if (QFileInfo(labelFile).isFile()) {
            labels = readTextFile(labelFile).lines;
            if (progress.labelFileRead)
                progress.labelFileRead(labelFile);
        }
        const QString number = QString::number(imageNumber);
        QString roiLine = number + QStringLiteral(" |rois ");
        QString classLine = number + QStringLiteral(" |roiLabels ");
        int boxCount = 0;
        for (qsizetype lineIndex = 0; lineIndex < boxLines.size(); ++lineIndex) {
            std::array<QStringView, 4> fields;
            if (splitFields(boxLines[lineIndex], FieldSeparators::Tab, fields) < 4)
                continue;
            for (const QStringView field : fields) {
                roiLine += field;
                roiLine += QStringLiteral(".0 ");
            }
            roiLine += u' ';
            classes.appendVector(classLine, lineIndex < labels.size() ? classes.classOf(labels[lineIndex]) : 0);
            ++boxCount;
        }
        if (boxCount == 0)
            continue;
        roiList += roiLine + lineEnd;
        imageList += number + u'\t' + imagePath + QStringLiteral("\t0") + lineEnd;
        countList += QString::number(boxCount) + lineEnd;
        classList += classLine + lineEnd;
        ++imageNumber;
    }
    if (imageNumber == 0) {
        // No image has a box: there are no lists.
        for (const QString &file : listFiles)
            deleteListFile(file);
        return;
    }
    // Each list is written as the append rule would have left a new file: plain ASCII as it
    // stands, any other text as UTF-8 with a byte-order mark.
    std::vector<FileReplacement> replacements;
    for (const auto &[file, text] : {std::pair{listFiles[0], &imageList}, std::pair{listFiles[1], &roiList},
             std::pair{listFiles[2], &countList}, std::pair{listFiles[3], &classList}})
        replacements.push_back({file, withAppendedText(QByteArray(), *text)});
    replaceFilesTogether(replacements);
}

} // namespace rastrel
