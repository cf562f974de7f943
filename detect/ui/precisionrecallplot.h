#pragma once

#include <QPointF>
#include <QWidget>

#include <vector>

namespace rastrel {

// A small chart of precision over recall, one labelled point per setting joined in order; the
// point of the setting in use is drawn larger.
class PrecisionRecallPlot : public QWidget
{
    Q_OBJECT

public:
    explicit PrecisionRecallPlot(QWidget *parent = nullptr);

    // Points are (recall, precision), both from 0 to 1; labels name the settings.
    void setPoints(const std::vector<QPointF> &points, const QStringList &labels, int highlighted);
    const std::vector<QPointF> &points() const { return m_points; }

    QSize sizeHint() const override { return {320, 240}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::vector<QPointF> m_points;
    QStringList m_labels;
    int m_highlighted = -1;
};

} // namespace rastrel
