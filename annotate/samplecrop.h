#pragma once

#include "base/cascadefolder.h"
#include "base/imagerect.h"

#include <QDateTime>
#include <QImage>
#include <QString>

namespace rastrel {

enum class SampleKind { Positive, Negative };

// The folder of a kind's crops inside the cascade's folder.
QString sampleFolder(const CascadeFolder &cascade, SampleKind kind);
// The training property counting a kind's crops: 203 numPos or 204 numNeg.
int sampleCounterProperty(SampleKind kind);

// prefix, the index in decimal, ".jpg".
QString cropFileName(const QString &prefix, int index);
// The prefix of marker crops: year, month, day, hour, minutes, seconds, milliseconds; 17 digits.
QString timeStampPrefix(const QDateTime &moment);

// The count a kind's counter starts from: its integer value, or, when it is blank, the number of
// ".jpg" files (any letter case) directly in the folder (0 when there is no folder). Throws the
// conversion error for a counter that is not an integer.
int startingSampleCount(const QString &counterText, const QString &folder);

// The region of the picture as a 24-bit picture of the region's size; the part outside the
// picture is black. The region must not be empty.
QImage cutRegion(const QImage &picture, const ImageRect &region);

// Writes the picture as a baseline JPEG of quality 90, replacing a file of that name only once
// the new one is complete. Throws Error with the user's message when it cannot.
void writeSampleJpeg(const QImage &crop, const QString &path);

} // namespace rastrel
