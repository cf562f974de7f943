/*
 * Paints the tool bar images in code rather than loading files. Each image is drawn by a lambda
 * onto a transparent, antialiased 16 x 16 image that becomes an icon. Shared helpers draw the
 * parts that several images reuse: a photo frame, a corner badge and an eye. Each image's index is
 * its place in the append order of makeToolImages.
 */
#include "base/ui/toolimages.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <functional>

namespace rastrel {

namespace {

constexpr int kSize = 16;

// Each image starts fully transparent, so anything the lambda leaves unpainted shows the tool bar
// behind it.
QIcon drawn(const std::function<void(QPainter &)> &draw)
{
    QImage image(kSize, kSize, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    draw(painter);
    // Ends the painter before the image is converted, so every stroke is already in the pixels the
    // icon takes.
    painter.end();
    return QIcon(QPixmap::fromImage(image));
}

// Round caps and joins keep short antialiased strokes soft at their ends.
QPen pen(const QColor &colour, qreal width = 1.5)
{
    return QPen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// A small picture frame: most images show something done to a photo.
void photo(QPainter &p)
{
    p.setPen(pen(QColor(0x40, 0x40, 0x40), 1));
    p.setBrush(QColor(0xE8, 0xF0, 0xFF));
    // With a 1-wide pen, the .5 coordinates put each edge on a whole pixel row or column, so the
    // frame stays sharp despite antialiasing.
    p.drawRect(QRectF(1.5, 2.5, 11, 9));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x3C, 0x9A, 0x3C));
    p.drawPolygon(QPolygonF({QPointF(2, 11), QPointF(6, 6), QPointF(9, 9), QPointF(12, 11)}));
}

// The badge is a circle 7 across in the bottom-right corner, from 8.5 to 15.5, with its centre at
// (12, 12). A white outline parts it from the photo underneath.
void badge(QPainter &p, const QColor &colour)
{
    p.setPen(pen(Qt::white, 1));
    p.setBrush(colour);
    p.drawEllipse(QRectF(8.5, 8.5, 7, 7));
}

// Two quadratic curves run from (1, 8) to (15, 8): one bends through the control point (8, 1)
// above and one through (8, 15) below, giving a lens shape. The pen is still set when the iris is
// drawn, so the iris has an outline too.
void eye(QPainter &p)
{
    QPainterPath outline;
    outline.moveTo(1, 8);
    outline.quadTo(8, 1, 15, 8);
    outline.quadTo(8, 15, 1, 8);
    p.setPen(pen(QColor(0x20, 0x20, 0x60), 1.2));
    p.setBrush(Qt::white);
    p.drawPath(outline);
    p.setBrush(QColor(0x30, 0x60, 0xC0));
    p.drawEllipse(QPointF(8, 8), 2.6, 2.6);
}

} // namespace

QList<QIcon> makeToolImages()
{
    const QColor green(0x10, 0x90, 0x20);
    const QColor red(0xD0, 0x20, 0x20);
    const QColor blue(0x20, 0x50, 0xC0);
    QList<QIcon> images;
    // 0: positive crop, a photo with a green plus.
    images << drawn([&](QPainter &p) {
        photo(p);
        badge(p, green);
        p.setPen(pen(Qt::white, 1.4));
        // The plus arms span 12 ± 2.2 on each axis, centred on the badge drawn just before.
        p.drawLine(QPointF(12, 9.8), QPointF(12, 14.2));
        p.drawLine(QPointF(9.8, 12), QPointF(14.2, 12));
    });
    // 1: negative crop, a photo with a red minus.
    images << drawn([&](QPainter &p) {
        photo(p);
        badge(p, red);
        p.setPen(pen(Qt::white, 1.4));
        p.drawLine(QPointF(9.8, 12), QPointF(14.2, 12));
    });
    // 2: new cascade, three stacked layers with a star.
    images << drawn([&](QPainter &p) {
        p.setPen(pen(blue, 1));
        p.setBrush(QColor(0xC8, 0xDC, 0xFF));
        // The rectangles sit at (1.5, 7.5), (3.5, 4.5) and (5.5, 1.5), each 9 x 5. Each one is
        // drawn over the one before, so the highest layer lies on top.
        for (int i = 0; i < 3; ++i)
            p.drawRect(QRectF(1.5 + i * 2, 7.5 - i * 3, 9, 5));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xF0, 0xB0, 0x00));
        QPolygonF star;
        // Ten points alternate between an outer radius of 3.8 on even i and an inner radius of 1.6
        // on odd i, stepping 36 degrees from straight up. For i = 0 the point is (12, 12 - 3.8) =
        // (12, 8.2), which gives a five-pointed star centred on (12, 12).
        for (int i = 0; i < 10; ++i) {
            const qreal radius = i % 2 ? 1.6 : 3.8;
            const qreal angle = -M_PI / 2 + i * M_PI / 5;
            star << QPointF(12 + radius * std::cos(angle), 12 + radius * std::sin(angle));
        }
        p.drawPolygon(star);
    });
    // 3: detections shown, an open eye.
    images << drawn([&](QPainter &p) { eye(p); });
    // 4: detections hidden, the eye struck through.
    images << drawn([&](QPainter &p) {
        eye(p);
        p.setPen(pen(red, 1.8));
        // The stroke runs corner to corner across the eye, from bottom left to top right.
        p.drawLine(QPointF(2, 14), QPointF(14, 2));
    });
    // 5: run training, a play triangle.
    images << drawn([&](QPainter &p) {
        p.setPen(pen(QColor(0x10, 0x60, 0x10), 1));
        p.setBrush(green);
        p.drawPolygon(QPolygonF({QPointF(4, 2), QPointF(14, 8), QPointF(4, 14)}));
    });
    // 6: crop at the marker / shrink boxes, crop corners.
    images << drawn([&](QPainter &p) {
        p.setPen(pen(QColor(0x30, 0x30, 0x30), 1.6));
        p.drawPolyline(QPolygonF({QPointF(4, 1), QPointF(4, 12), QPointF(15, 12)}));
        p.drawPolyline(QPolygonF({QPointF(1, 4), QPointF(12, 4), QPointF(12, 15)}));
        p.setPen(pen(red, 1));
        p.drawRect(QRectF(6.5, 6.5, 3, 3));
    });
    // 7: new annotation, a dashed box with a pen.
    images << drawn([&](QPainter &p) {
        p.setPen(QPen(blue, 1.2, Qt::DashLine));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(1.5, 1.5, 10, 10));
        p.setPen(pen(QColor(0xB0, 0x70, 0x10), 2.2));
        p.drawLine(QPointF(8, 14), QPointF(14, 8));
    });
    // 8: scan images, a magnifier over lines.
    images << drawn([&](QPainter &p) {
        p.setPen(pen(QColor(0x80, 0x80, 0x80), 1));
        // Four grey lines, at y = 3, 6, 9 and 12, lie under the magnifier.
        for (int y = 3; y <= 13; y += 3)
            p.drawLine(QPointF(1, y), QPointF(8, y));
        p.setPen(pen(blue, 1.6));
        // The alpha of 160 lets the lines show through the lens.
        p.setBrush(QColor(255, 255, 255, 160));
        p.drawEllipse(QPointF(9, 7), 4, 4);
        p.drawLine(QPointF(12, 10), QPointF(15, 14));
    });
    // 9: save annotations, a disk.
    images << drawn([&](QPainter &p) {
        p.setPen(pen(QColor(0x20, 0x20, 0x50), 1));
        p.setBrush(blue);
        p.drawRoundedRect(QRectF(1.5, 1.5, 13, 13), 1.5, 1.5);
        p.setBrush(Qt::white);
        p.drawRect(QRectF(4, 1.5, 8, 5));
        p.setBrush(QColor(0xD0, 0xD0, 0xD0));
        p.drawRect(QRectF(4, 9, 8, 5.5));
    });
    // 10: remove annotation, a red cross over a box.
    images << drawn([&](QPainter &p) {
        p.setPen(QPen(blue, 1.2, Qt::DashLine));
        p.drawRect(QRectF(1.5, 1.5, 10, 10));
        p.setPen(pen(red, 2.2));
        p.drawLine(QPointF(8, 8), QPointF(14.5, 14.5));
        p.drawLine(QPointF(14.5, 8), QPointF(8, 14.5));
    });
    // 11: design view, boxes drawn on a sheet.
    images << drawn([&](QPainter &p) {
        p.setPen(pen(QColor(0x50, 0x50, 0x50), 1));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(1.5, 1.5, 13, 13));
        p.setPen(pen(green, 1.2));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(3.5, 3.5, 5, 5));
        p.setPen(pen(blue, 1.2));
        p.drawRect(QRectF(7.5, 7.5, 5, 5));
    });
    // 12: results view, a target with a score bar.
    images << drawn([&](QPainter &p) {
        p.setPen(pen(red, 1.3));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QPointF(7, 7), 5.5, 5.5);
        p.drawEllipse(QPointF(7, 7), 2.5, 2.5);
        p.setPen(Qt::NoPen);
        p.setBrush(green);
        p.drawRect(QRectF(12, 9, 3, 6));
    });
    // 13: filter, a funnel.
    images << drawn([&](QPainter &p) {
        p.setPen(pen(QColor(0x20, 0x40, 0x80), 1));
        p.setBrush(QColor(0x60, 0x90, 0xE0));
        p.drawPolygon(QPolygonF({QPointF(1.5, 2), QPointF(14.5, 2), QPointF(9.5, 8.5), QPointF(9.5, 14),
            QPointF(6.5, 12.5), QPointF(6.5, 8.5)}));
    });
    // Fourteen icons, indices 0 to 13, matching the list in the header.
    return images;
}

} // namespace rastrel
