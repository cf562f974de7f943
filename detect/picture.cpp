#include "detect/picture.h"

#include "detect/picturemat.h"

#include <QFile>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <memory>

namespace rastrel {

namespace {

// Brings any decoded layout to 8-bit grey or 8-bit BGR, the two layouts the window shows.
cv::Mat toDisplayLayout(const cv::Mat &decoded)
{
    cv::Mat eightBit = decoded;
    if (decoded.depth() != CV_8U) {
        const double scale = decoded.depth() == CV_16U ? 1.0 / 257.0 : 1.0;
        decoded.convertTo(eightBit, CV_8U, scale);
    }
    switch (eightBit.channels()) {
    case 1:
    case 3:
        return eightBit;
    case 4: {
        cv::Mat bgr;
        cv::cvtColor(eightBit, bgr, cv::COLOR_BGRA2BGR);
        return bgr;
    }
    default:
        return {};
    }
}

} // namespace

cv::Mat decodeImageFile(const QString &path)
{
    try {
        return cv::imread(QFile::encodeName(path).toStdString(), cv::IMREAD_UNCHANGED);
    } catch (const cv::Exception &) {
        return {};
    }
}

QImage pictureFromMat(const cv::Mat &image)
{
    if (image.empty())
        return {};
    const cv::Mat shown = toDisplayLayout(image);
    if (shown.empty())
        return {};
    // The picture shares the matrix's pixels instead of copying them: its clean-up function
    // releases the matrix handle it keeps.
    auto owner = std::make_unique<cv::Mat>(shown);
    const QImage::Format format = shown.channels() == 1 ? QImage::Format_Grayscale8 : QImage::Format_BGR888;
    QImage picture(owner->data, owner->cols, owner->rows, static_cast<qsizetype>(owner->step), format,
        [](void *matrix) { std::unique_ptr<cv::Mat>(static_cast<cv::Mat *>(matrix)); }, owner.get());
    owner.release();
    return picture;
}

QImage loadPicture(const QString &path)
{
    return pictureFromMat(decodeImageFile(path));
}

} // namespace rastrel
