/*
 * Keeps its own maximum and progress apart from the widget's range, so that a zero maximum still
 * draws an empty bar rather than a busy one. The text shows the fill as a whole percentage.
 */
#include "training/ui/gauge.h"

#include "base/error.h"

#include <algorithm>

namespace rastrel {

Gauge::Gauge(const QString &name, const QString &hint, QWidget *parent)
    : QProgressBar(parent)
{
    setObjectName(name);
    setToolTip(hint);
    setAlignment(Qt::AlignCenter);
    setTextVisible(true);
    setRange(0, m_maximum);
    setBarColor(QColor(0xA6, 0xCA, 0xF0));
}

void Gauge::setGaugeMaximum(int maximum)
{
    if (maximum < 0)
        throw Error(QStringLiteral("Gauge maximum out of range: %1").arg(maximum));
    m_maximum = maximum;
    // A bar with an empty range would show the busy animation instead of an empty bar.
    setRange(0, std::max(maximum, 1));
    // Re-clamps the stored progress into the new range. For example, progress 80 with a new
    // maximum of 50 becomes 50.
    setProgress(m_progress);
}

void Gauge::setProgress(int value)
{
    m_progress = std::clamp(value, 0, m_maximum);
    setValue(m_progress);
}

void Gauge::setBarColor(const QColor &colour)
{
    m_barColor = colour;
    setStyleSheet(QStringLiteral("QProgressBar { border: 1px solid palette(mid); background: palette(button);"
                                 " text-align: center; }"
                                 "QProgressBar::chunk { background-color: %1; }")
                      .arg(colour.name()));
}

QString Gauge::text() const
{
    // The 64-bit product keeps progress × 100 from overflowing. For example, 37 of 50 gives 3700 /
    // 50 = 74%, truncated toward zero, and a maximum of 0 gives 0%.
    const int percent = m_maximum > 0 ? static_cast<int>(qint64(m_progress) * 100 / m_maximum) : 0;
    return QString::number(percent) + u'%';
}

} // namespace rastrel
