/*
 * Helpers for storing marker crops as training samples: the kind decides the target folder and the
 * counter property, and crops are named prefix plus index plus ".jpg". startingSampleCount gives
 * the first index, either from the counter text or from the ".jpg" files already in the folder.
 * cutRegion copies a region into a new 24-bit picture, padding anything outside the source with
 * black, and writeSampleJpeg stores it through a QSaveFile.
 */
#include "annotate/samplecrop.h"

#include "base/error.h"
#include "base/integertext.h"
#include "catalogue/propertytable.h"

#include <QDir>
#include <QImageWriter>
#include <QPainter>
#include <QSaveFile>

namespace rastrel {

QString sampleFolder(const CascadeFolder &cascade, SampleKind kind)
{
    return kind == SampleKind::Positive ? cascade.positiveImages() : cascade.negativeImages();
}

int sampleCounterProperty(SampleKind kind)
{
    return kind == SampleKind::Positive ? kPositiveCountProperty : kNegativeCountProperty;
}

QString cropFileName(const QString &prefix, int index)
{
    // Prefix "p" and index 5 give "p5.jpg".
    return prefix + QString::number(index) + QStringLiteral(".jpg");
}

QString timeStampPrefix(const QDateTime &moment)
{
    return moment.toString(QStringLiteral("yyyyMMddhhmmsszzz"));
}

int startingSampleCount(const QString &counterText, const QString &folder)
{
    // A counter that is not blank wins, even when the folder already holds crops.
    if (!counterText.trimmed().isEmpty())
        return toInteger(counterText);
    const QDir samples(folder);
    if (!samples.exists())
        return 0;
    int count = 0;
    // Hidden and system files count too; "a.JPG" counts, while "b.jpeg" does not.
    for (const QString &name : samples.entryList(QDir::Files | QDir::Hidden | QDir::System))
        count += name.endsWith(QStringLiteral(".jpg"), Qt::CaseInsensitive);
    return count;
}

QImage cutRegion(const QImage &picture, const ImageRect &region)
{
    QImage crop(region.width(), region.height(), QImage::Format_RGB888);
    // Black fill makes every pixel the copy does not reach black.
    crop.fill(Qt::black);
    // Only the part that lies inside the picture is read.
    const QRect wanted(region.left, region.top, region.width(), region.height());
    // A region lying wholly outside the picture gives an empty intersection and an all-black crop.
    const QRect inside = wanted & picture.rect();
    if (!inside.isEmpty()) {
        QPainter painter(&crop);
        // For a region at left -10 of width 20, the visible part starts at picture x 0 and is
        // drawn at crop x 10.
        painter.drawImage(inside.topLeft() - wanted.topLeft(), picture, inside);
    }
    return crop;
}

void writeSampleJpeg(const QImage &crop, const QString &path)
{
    // QSaveFile writes elsewhere and replaces the target only on commit, so a failed write keeps
    // any old file.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw Error(QStringLiteral("Cannot create file \"%1\". %2").arg(QDir::toNativeSeparators(path), file.errorString()));
    QImageWriter writer(&file, "jpeg");
    writer.setQuality(90);
    writer.setProgressiveScanWrite(false);
    writer.setOptimizedWrite(false);
    // commit runs only after a successful write; otherwise the message prefers the writer's error
    // when it has a known one.
    if (!writer.write(crop) || !file.commit())
        throw Error(QStringLiteral("Cannot write file \"%1\". %2").arg(QDir::toNativeSeparators(path),
            writer.error() != QImageWriter::UnknownError ? writer.errorString() : file.errorString()));
}

} // namespace rastrel
