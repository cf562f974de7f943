#pragma once

#include <QImage>
#include <QString>

namespace rastrel {

// Decodes an image file unchanged (its own channel count) into a picture for the window: 8-bit
// colour as 24-bit BGR, 8-bit grey as grey. A file that cannot be decoded gives a null image.
QImage loadPicture(const QString &path);

} // namespace rastrel
