/*
 * Builds the results view's filter bar: a 0 to 100 threshold slider beside a filter button, with
 * no margins. It starts hidden and is shown only by the results view.
 */
#include "detect/ui/scorefilterbar.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QSlider>

namespace rastrel {

ScoreFilterBar::ScoreFilterBar(const QIcon &filterIcon, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("Panel5"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_thresholdSlider = new QSlider(Qt::Horizontal, this);
    m_thresholdSlider->setObjectName(QStringLiteral("trbDetectionPrecentage"));
    m_thresholdSlider->setRange(0, 100);
    m_thresholdSlider->setTickPosition(QSlider::TicksBelow);
    // With the range 0 to 100 this gives 11 ticks, one every 10.
    m_thresholdSlider->setTickInterval(10);
    m_filterButton = new QPushButton(filterIcon, QStringLiteral("Filter"), this);
    m_filterButton->setObjectName(QStringLiteral("btnFilter"));
    m_filterButton->setToolTip(QStringLiteral("Filter files list by the indicated prediction percentage and above"));
    layout->addWidget(m_thresholdSlider, 1);
    layout->addWidget(m_filterButton);
    // Hidden at the start because the design view is the one on first.
    hide();
}

} // namespace rastrel
