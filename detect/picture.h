#pragma once

#include "base/imagerect.h"

#include <QImage>
#include <QSize>
#include <QString>

#include <memory>
#include <vector>

namespace rastrel {

// The most pixels an image may have to be decoded: 100 million, or the whole number in the
// environment variable RASTREL_MAX_IMAGE_PIXELS.
qint64 maxImagePixels();

// The size an image file's header gives, read without decoding the pixels; invalid when the file
// is missing or its format is unknown.
QSize imageHeaderSize(const QString &path);

// An image file decoded unchanged, brought to 8-bit grey or 8-bit colour for detection, with its
// 24-bit pictures: the untouched one and one the detection boxes are drawn into.
class DecodedImage
{
public:
    // Decodes the file. A file that cannot be decoded gives a null image; so does a file whose
    // header gives more than maxImagePixels(), which is then not decoded at all and tells why in
    // refusal().
    static DecodedImage fromFile(const QString &path);

    bool isNull() const { return !m_pixels; }
    QString refusal() const { return m_refusal; }
    QSize size() const;

    // The image as decoded, 24 bits per pixel.
    QImage untouchedPicture() const;
    // The image with every box drawn so far; the untouched picture while there is none.
    QImage drawnPicture() const;
    // Draws box outlines 3 pixels thick, 8-connected, in the colour 0x00BBGGRR; a grey image
    // draws them in the grey level of the colour's blue part.
    void drawBoxes(const std::vector<ImageRect> &boxes, quint32 color);

    struct Pixels;
    const Pixels *pixels() const { return m_pixels.get(); }

private:
    std::shared_ptr<const Pixels> m_pixels;
    QImage m_drawn;
    QString m_refusal;
};

} // namespace rastrel
