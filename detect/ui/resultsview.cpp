#include "detect/ui/resultsview.h"

#include "browse/ui/imagebrowser.h"
#include "detect/detectionresults.h"
#include "detect/ui/scorefilterbar.h"

#include <QAbstractButton>
#include <QSlider>

namespace rastrel {

ResultsView::ResultsView(QAbstractButton *designButton, QAbstractButton *resultsButton, ScoreFilterBar &filterBar,
    ImageBrowser &browser, QObject *parent)
    : QObject(parent)
    , m_designButton(designButton)
    , m_resultsButton(resultsButton)
    , m_filterBar(filterBar)
    , m_browser(browser)
{
    connect(m_filterBar.thresholdSlider(), &QSlider::valueChanged, this, &ResultsView::thresholdChanged);
}

bool ResultsView::designView() const
{
    return m_designButton->isChecked();
}

int ResultsView::threshold() const
{
    return m_filterBar.thresholdSlider()->value();
}

void ResultsView::showDesignView()
{
    m_resultsButton->setChecked(false);
    m_designButton->setChecked(true);
    m_filterBar.hide();
    emit viewChanged(true);
}

void ResultsView::showResultsView()
{
    m_resultsButton->setChecked(true);
    m_designButton->setChecked(false);
    m_filterBar.show();
    emit viewChanged(false);
}

void ResultsView::filterImageList()
{
    m_browser.loadPathBoxTarget();
    QStringList entries = m_browser.imageListEntries();
    try {
        keepEntriesWithResultAbove(m_browser.pathText(), entries, threshold());
    } catch (...) {
        m_browser.setImageListEntries(entries);
        throw;
    }
    m_browser.setImageListEntries(entries);
}

} // namespace rastrel
