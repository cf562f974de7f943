/*
 * Draws a precision over recall chart: a dotted grid at quarters, a frame, axis numbers at 0, 0.5
 * and 1, and the axis titles. Then it draws the points as a line joined in their given order, with
 * a dot per point and its label. setPoints replaces all data and repaints; a highlighted index
 * that matches no point highlights nothing.
 */
#include "detect/ui/precisionrecallplot.h"

#include <QPainter>
#include <QPainterPath>

namespace rastrel {

PrecisionRecallPlot::PrecisionRecallPlot(QWidget *parent)
    : QWidget(parent)
{
    // Small enough for a side panel but large enough that the plot area stays above the 10 pixel
    // limit in paintEvent with common fonts.
    setMinimumSize(220, 180);
}

void PrecisionRecallPlot::setPoints(const std::vector<QPointF> &points, const QStringList &labels, int highlighted)
{
    m_points = points;
    m_labels = labels;
    m_highlighted = highlighted;
    update();
}

void PrecisionRecallPlot::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), palette().base());
    const QFontMetrics metrics = painter.fontMetrics();
    // The margin leaves room for one line of text, here the axis numbers and titles, plus 6
    // pixels.
    const int margin = metrics.height() + 6;
    // The left edge also reserves the width of "0.0" for the precision numbers. Example: font
    // height 14 gives margin 20; with "0.0" 18 wide the area starts at (38, 10) and is the widget
    // width minus 58 by the height minus 40.
    const QRectF area(margin + metrics.horizontalAdvance(QStringLiteral("0.0")), margin / 2.0,
        width() - margin * 2.0 - metrics.horizontalAdvance(QStringLiteral("0.0")), height() - margin * 2.0);
    // A plot area under 10 pixels leaves only the background.
    if (area.width() < 10 || area.height() < 10)
        return;
    const auto toView = [&](QPointF value) {
        // Maps a (recall, precision) pair in 0..1 into the area, with y flipped so precision rises
        // upwards: (0,0) is the bottom-left corner and (1,1) the top-right.
        return QPointF(area.left() + value.x() * area.width(), area.bottom() - value.y() * area.height());
    };

    painter.setPen(QPen(palette().mid().color(), 1, Qt::DotLine));
    for (int step = 0; step <= 4; ++step) {
        const double value = step / 4.0;
        painter.drawLine(toView({value, 0}), toView({value, 1}));
        painter.drawLine(toView({0, value}), toView({1, value}));
    }
    painter.setPen(palette().text().color());
    painter.drawRect(area);
    // Steps of 2 label only 0, 0.5 and 1; the 'g' format prints them as "0", "0.5" and "1".
    for (int step = 0; step <= 4; step += 2) {
        const QString text = QString::number(step / 4.0, 'g', 2);
        const QPointF below = toView({step / 4.0, 0});
        painter.drawText(QRectF(below.x() - 20, area.bottom() + 2, 40, metrics.height()), Qt::AlignCenter, text);
        const QPointF left = toView({0, step / 4.0});
        painter.drawText(QRectF(0, left.y() - metrics.height() / 2.0, area.left() - 4, metrics.height()),
            Qt::AlignRight | Qt::AlignVCenter, text);
    }
    painter.drawText(QRectF(area.left(), height() - metrics.height() - 1, area.width(), metrics.height()),
        Qt::AlignCenter, tr("recall"));
    painter.save();
    // The precision title is drawn rotated a quarter turn, centred on the area's vertical middle;
    // save and restore keep the rotation from reaching the curve.
    painter.translate(metrics.height() / 2.0 + 1, area.center().y());
    painter.rotate(-90);
    painter.drawText(QRectF(-area.height() / 2, -metrics.height() / 2.0, area.height(), metrics.height()),
        Qt::AlignCenter, tr("precision"));
    painter.restore();

    if (m_points.empty())
        return;
    // The path starts at the first point, so the line joins the points in list order, not in
    // recall order.
    QPainterPath curve(toView(m_points.front()));
    for (const QPointF &point : m_points)
        curve.lineTo(toView(point));
    painter.setPen(QPen(palette().highlight().color(), 1.5));
    painter.drawPath(curve);
    for (size_t i = 0; i < m_points.size(); ++i) {
        const QPointF at = toView(m_points[i]);
        const bool highlighted = int(i) == m_highlighted;
        // The pen stays the highlight colour from the curve, so every dot is outlined in it; only
        // the highlighted dot is filled and drawn larger.
        painter.setBrush(highlighted ? palette().highlight() : palette().base());
        painter.drawEllipse(at, highlighted ? 5.0 : 3.0, highlighted ? 5.0 : 3.0);
        // Points without a label are drawn without text.
        if (int(i) < m_labels.size())
            painter.drawText(at + QPointF(5, -4), m_labels[int(i)]);
    }
}

} // namespace rastrel
