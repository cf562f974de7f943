/*
 * Lays out the image area of a scroll view: a shown picture, a selection marker and an untouched
 * picture stacked on one widget, plus a hidden clean copy kept outside it. setPictures fills the
 * three picture views and toggleDetections swaps which of the two stacked pictures is visible.
 * placePictures sizes the area from the shown picture and the viewport, and runs after every
 * picture change and every resize so that scrolling always reaches the whole picture.
 */
#include "detect/ui/picturelayers.h"

#include "base/ui/rectangleshape.h"
#include "detect/picture.h"
#include "detect/ui/pictureview.h"

#include <algorithm>

namespace rastrel {

namespace {

// Gap in pixels between the area's edge and each picture, on all four sides.
constexpr int kPictureMargin = 3;

} // namespace

PictureLayers::PictureLayers(QWidget *parent)
    : QScrollArea(parent)
{
    setObjectName(QStringLiteral("ImageScroll"));
    setFrameShape(QFrame::NoFrame);
    // The scroll area keeps the area at the size placePictures gives it instead of stretching it
    // to the viewport.
    setWidgetResizable(false);
    m_imageArea = new QWidget;
    m_imageArea->setObjectName(QStringLiteral("ImageArea"));
    // Stacking, bottom to top: the picture, the selection marker, the untouched picture.
    m_shownPicture = new PictureView(QStringLiteral("Image1"), m_imageArea);
    auto *marker = new RectangleShape(m_imageArea);
    marker->setObjectName(QStringLiteral("Shape1"));
    marker->setPen(Qt::yellow, Qt::DashDotLine, 3);
    marker->setBrushStyle(Qt::FDiagPattern);
    m_marker = marker;
    // The same start position setMarkerSize gives for a tool bar height of 29.
    m_marker->setGeometry(25, 60 - 29, 65, 65);
    m_untouchedPicture = new PictureView(QStringLiteral("Image3"), m_imageArea);
    // Starts hidden because detections are shown at first; toggleDetections swaps it with the
    // shown picture.
    m_untouchedPicture->hide();
    setWidget(m_imageArea);
    // Not in the area: a hidden copy, kept to erase highlights.
    m_cleanCopy = new PictureView(QStringLiteral("Image2"), this);
    m_cleanCopy->hide();
    placePictures();
}

void PictureLayers::setPictures(const QImage &untouched, const QImage &withDetections)
{
    m_untouchedPicture->setPicture(untouched);
    m_shownPicture->setPicture(withDetections);
    // The clean copy also gets the picture with detections, so erasing a highlight brings back the
    // detection boxes rather than the bare photo.
    m_cleanCopy->setPicture(withDetections);
    // The area's size depends on the new picture's size.
    placePictures();
}

bool PictureLayers::toggleDetections()
{
    // Reads the current state from the shown picture's visibility, so the two stacked pictures
    // always hold opposite visibility.
    const bool showingDetections = !m_shownPicture->isHidden();
    m_shownPicture->setHidden(showingDetections);
    m_untouchedPicture->setHidden(!showingDetections);
    return !showingDetections;
}

void PictureLayers::setMarkerSize(int width, int height, int toolBarHeight)
{
    // The position is fixed at x 25 and 60 minus the tool bar height; only the size and that
    // offset vary.
    m_marker->setGeometry(25, 60 - toolBarHeight, width, height);
}

void PictureLayers::resizeEvent(QResizeEvent *event)
{
    QScrollArea::resizeEvent(event);
    placePictures();
}

void PictureLayers::placePictures()
{
    // The area fills the view and grows to hold the whole picture with its margin.
    const QSize pictureSize = m_shownPicture->picture().size();
    const QSize viewSize = viewport()->size();
    // Example: a 1000x500 picture in an 800x600 viewport gives a 1006x600 area, with the pictures
    // at (3,3) and 1000x594 in size.
    const QSize areaSize(std::max(viewSize.width(), pictureSize.width() + 2 * kPictureMargin),
        std::max(viewSize.height(), pictureSize.height() + 2 * kPictureMargin));
    m_imageArea->resize(areaSize);
    const QRect inner = m_imageArea->rect().adjusted(kPictureMargin, kPictureMargin, -kPictureMargin, -kPictureMargin);
    // The untouched picture takes the same rectangle, so both show the same pixels at the same
    // place.
    m_shownPicture->setGeometry(inner);
    m_untouchedPicture->setGeometry(inner);
}

} // namespace rastrel
