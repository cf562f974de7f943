#pragma once

#include <QScrollArea>

namespace rastrel {

class PictureView;

// The image area: the shown picture with its detections (Image1), the untouched picture (Image3,
// shown while detections are hidden), the selection marker between them, and a hidden copy of the
// shown picture (Image2) kept to erase highlights. Pictures stay at 1:1, so every coordinate is in
// image pixels; the area scrolls to reach every part of a large photo.
class PictureLayers : public QScrollArea
{
    Q_OBJECT

public:
    explicit PictureLayers(QWidget *parent = nullptr);

    // The widget the pictures, the marker and the annotation boxes lie on.
    QWidget *imageArea() const { return m_imageArea; }
    PictureView *shownPicture() const { return m_shownPicture; }
    PictureView *cleanCopy() const { return m_cleanCopy; }
    PictureView *untouchedPicture() const { return m_untouchedPicture; }
    QWidget *marker() const { return m_marker; }

    // The untouched picture goes to Image3, the one with detections to Image1 and Image2.
    void setPictures(const QImage &untouched, const QImage &withDetections);
    // The prefix of crop file names: the image's name without extension and "-" once an image
    // is shown; a marker crop replaces it with a time stamp.
    QString defaultPrefix() const { return m_defaultPrefix; }
    void setDefaultPrefix(const QString &prefix) { m_defaultPrefix = prefix; }
    // Switches between the picture with detections and the untouched one; returns whether the
    // detections are shown now.
    bool toggleDetections();
    // Places the selection marker at its start position with that size. The position is given in
    // the centre panel, whose image area begins below the tool bar of height toolBarHeight.
    void setMarkerSize(int width, int height, int toolBarHeight);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void placePictures();

    QWidget *m_imageArea;
    PictureView *m_shownPicture;
    PictureView *m_cleanCopy;
    PictureView *m_untouchedPicture;
    QWidget *m_marker;
    QString m_defaultPrefix;
};

} // namespace rastrel
