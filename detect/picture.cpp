/*
 * Decodes image files with OpenCV into a shared Pixels block. That block holds an 8-bit grey or
 * BGR matrix for the detectors and a BGR matrix for display, and the QImages handed out read those
 * pixels in place. The pixel limit is checked from the header before decoding and again on the
 * decoded size. drawBoxes draws into a separate copy, so the untouched picture stays as decoded.
 */
#include "detect/picture.h"

#include "base/integertext.h"
#include "detect/picturemat.h"

#include <QFile>
#include <QImageReader>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

namespace rastrel {

namespace {

constexpr qint64 kDefaultMaxImagePixels = 100'000'000;

// Brings any decoded layout to 8-bit grey or 8-bit BGR. Unknown channel counts give nothing.
cv::Mat toDetectableLayout(const cv::Mat &decoded)
{
    cv::Mat eightBit = decoded;
    if (decoded.depth() != CV_8U) {
        double scale = 1.0;
        // 16-bit samples are divided by 257, so 65535 becomes 255.
        if (decoded.depth() == CV_16U)
            scale = 1.0 / 257.0;
        else if (decoded.depth() == CV_32F || decoded.depth() == CV_64F)
            scale = 255.0; // floating-point samples run from 0 to 1
        // Other depths convert with a scale of 1, and convertTo saturates values outside 0 to 255.
        decoded.convertTo(eightBit, CV_8U, scale);
    }
    switch (eightBit.channels()) {
    case 1:
    case 3:
        return eightBit;
    case 2: { // grey with alpha: the grey channel
        cv::Mat grey;
        cv::extractChannel(eightBit, grey, 0);
        return grey;
    }
    case 4: {
        cv::Mat bgr;
        // Alpha is dropped, not blended.
        cv::cvtColor(eightBit, bgr, cv::COLOR_BGRA2BGR);
        return bgr;
    }
    default:
        // An empty matrix makes fromFile return a null image.
        return {};
    }
}

// A picture that reads the matrix's pixels in place and keeps their owner alive.
QImage pictureOver(const cv::Mat &colour, std::shared_ptr<const DecodedImage::Pixels> owner)
{
    // This heap copy of the shared pointer is handed to QImage's cleanup, which deletes it when
    // the last picture sharing this buffer goes. Until then, the Pixels, and with them colour's
    // memory, stay alive.
    auto *keeper = new std::shared_ptr<const DecodedImage::Pixels>(std::move(owner));
    return QImage(static_cast<const uchar *>(colour.data), colour.cols, colour.rows, static_cast<qsizetype>(colour.step),
        QImage::Format_BGR888, [](void *kept) { delete static_cast<std::shared_ptr<const DecodedImage::Pixels> *>(kept); },
        keeper);
}

cv::Scalar boxColour(quint32 color, bool grey)
{
    const double blue = (color >> 16) & 0xFF;
    const double green = (color >> 8) & 0xFF;
    const double red = color & 0xFF;
    // A grey image's boxes go into a BGR picture, so all three channels take the blue part:
    // 0x00FF0000 draws white there and 0x000000FF black.
    return grey ? cv::Scalar(blue, blue, blue, 0) : cv::Scalar(blue, green, red, 0);
}

} // namespace

qint64 maxImagePixels()
{
    const QByteArray setting = qgetenv("RASTREL_MAX_IMAGE_PIXELS");
    // An unset, unparsable, zero or negative setting falls back to the default.
    if (const auto value = parseInteger64(QString::fromLatin1(setting)); value && *value > 0)
        return *value;
    return kDefaultMaxImagePixels;
}

QSize imageHeaderSize(const QString &path)
{
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    return reader.size();
}

DecodedImage DecodedImage::fromFile(const QString &path)
{
    DecodedImage result;
    const QSize claimed = imageHeaderSize(path);
    // A missing or unrecognised file gives a null image with no refusal text.
    if (!claimed.isValid())
        return result;
    const qint64 limit = maxImagePixels();
    // Multiplied in 64 bits, so 50000 x 50000 does not overflow int.
    if (qint64(claimed.width()) * claimed.height() > limit) {
        result.m_refusal = QStringLiteral("%1 is %2 x %3 pixels, more than the %4 pixels an image may have")
                               .arg(path)
                               .arg(claimed.width())
                               .arg(claimed.height())
                               .arg(limit);
        return result;
    }
    try {
        const cv::Mat decoded = cv::imread(QFile::encodeName(path).toStdString(), cv::IMREAD_UNCHANGED);
        // The decoded size is checked again, as it need not match what the header claimed.
        if (decoded.empty() || qint64(decoded.cols) * decoded.rows > limit)
            return result;
        auto pixels = std::make_shared<Pixels>();
        pixels->detectable = toDetectableLayout(decoded);
        if (pixels->detectable.empty())
            return result;
        if (pixels->detectable.channels() == 3)
            pixels->colour = pixels->detectable;
        else
            cv::cvtColor(pixels->detectable, pixels->colour, cv::COLOR_GRAY2BGR);
        result.m_pixels = std::move(pixels);
    } catch (const cv::Exception &) {
        // OpenCV errors while decoding or converting give a null image with no refusal text.
        return {};
    }
    return result;
}

QSize DecodedImage::size() const
{
    return m_pixels ? QSize(m_pixels->colour.cols, m_pixels->colour.rows) : QSize();
}

QImage DecodedImage::untouchedPicture() const
{
    return m_pixels ? pictureOver(m_pixels->colour, m_pixels) : QImage();
}

QImage DecodedImage::drawnPicture() const
{
    return m_drawn.isNull() ? untouchedPicture() : m_drawn;
}

void DecodedImage::drawBoxes(const std::vector<ImageRect> &boxes, quint32 color)
{
    if (!m_pixels || boxes.empty())
        return;
    // The first drawing works on a copy, so the untouched picture and the shared Pixels are never
    // drawn on; later calls add to the same copy.
    if (m_drawn.isNull())
        m_drawn = untouchedPicture().copy();
    // bits() copies the pixels first when a picture handed out earlier still shares them.
    cv::Mat target(m_drawn.height(), m_drawn.width(), CV_8UC3, m_drawn.bits(), static_cast<size_t>(m_drawn.bytesPerLine()));
    const cv::Scalar colour = boxColour(color, m_pixels->detectable.channels() == 1);
    for (const ImageRect &box : boxes)
        cv::rectangle(target, cv::Point(box.left, box.top), cv::Point(box.right, box.bottom), colour, 3, cv::LINE_8, 0);
}

} // namespace rastrel
