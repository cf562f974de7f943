#pragma once

#include <QWidget>

class QPushButton;
class QSlider;

namespace rastrel {

// The score threshold of the results view and the button that filters the image list by it.
// Hidden unless the results view is on.
class ScoreFilterBar : public QWidget
{
    Q_OBJECT

public:
    ScoreFilterBar(const QIcon &filterIcon, QWidget *parent = nullptr);

    QSlider *thresholdSlider() const { return m_thresholdSlider; }
    QPushButton *filterButton() const { return m_filterButton; }

private:
    QSlider *m_thresholdSlider;
    QPushButton *m_filterButton;
};

} // namespace rastrel
