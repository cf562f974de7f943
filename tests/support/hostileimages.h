#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QImage>

namespace rastrel {

// A small JPEG whose frame header claims another size; empty if the encoder wrote no baseline frame.
inline QByteArray jpegClaiming(int width, int height)
{
    QImage small(16, 16, QImage::Format_RGB888);
    small.fill(Qt::gray);
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    small.save(&buffer, "JPEG");
    const qsizetype frame = jpeg.indexOf(QByteArray("\xFF\xC0", 2));
    if (frame < 0)
        return {};
    // Marker, length (2), precision (1), then height and width, big-endian.
    jpeg[frame + 5] = char(height >> 8);
    jpeg[frame + 6] = char(height & 0xFF);
    jpeg[frame + 7] = char(width >> 8);
    jpeg[frame + 8] = char(width & 0xFF);
    return jpeg;
}

} // namespace rastrel
