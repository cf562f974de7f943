#pragma once

#include <QColor>
#include <QProgressBar>

namespace rastrel {

// A progress gauge: minimum 0, a maximum (0 allowed, then the bar stays empty), a progress value
// clamped into the range, a bar colour and its fill as a percentage text.
class Gauge : public QProgressBar
{
    Q_OBJECT

public:
    Gauge(const QString &name, const QString &hint, QWidget *parent = nullptr);

    int gaugeMaximum() const { return m_maximum; }
    // A negative maximum is refused with an error.
    void setGaugeMaximum(int maximum);
    int progress() const { return m_progress; }
    void setProgress(int value);
    QColor barColor() const { return m_barColor; }
    void setBarColor(const QColor &colour);

    QString text() const override;

private:
    int m_maximum = 100;
    int m_progress = 0;
    QColor m_barColor;
};

} // namespace rastrel
