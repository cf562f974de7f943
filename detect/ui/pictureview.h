#pragma once

#include <QImage>
#include <QWidget>

namespace rastrel {

// Shows a picture at its natural size from the top-left corner; never scaled, cut off at the
// widget's edges.
class PictureView : public QWidget
{
    Q_OBJECT

public:
    explicit PictureView(const QString &name, QWidget *parent = nullptr);

    const QImage &picture() const { return m_picture; }
    void setPicture(const QImage &picture);
    // Draws a frame of that pen width centred on the rectangle's outline into the picture.
    void drawFrame(const QRect &frame, const QColor &colour, int penWidth);
    // Copies the area from the other view's picture into this one, at the same place.
    void copyArea(const PictureView &source, const QRect &area);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QImage m_picture;
};

} // namespace rastrel
