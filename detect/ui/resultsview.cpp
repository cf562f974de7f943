#include "detect/ui/resultsview.h"

#include "annotate/detectionresults.h"
#include "base/messages.h"
#include "base/ui/toolaction.h"
#include "browse/ui/imagebrowser.h"
#include "detect/ui/scorefilterbar.h"

#include <QAction>
#include <QSlider>

namespace rastrel {

ResultsView::ResultsView(ScoreFilterBar &filterBar, ImageBrowser &browser, QObject *parent)
    : QObject(parent)
    , m_filterBar(filterBar)
    , m_browser(browser)
{
    m_designAction = makeToolAction(this, QStringLiteral("tbDesign"), QStringLiteral("Show .bboxes.tsv Annotations"),
        {QKeySequence(Qt::CTRL | Qt::Key_D)}, true);
    m_resultsAction = makeToolAction(this, QStringLiteral("tbDetect"),
        QStringLiteral("Show .bboxes.labelrois.tsv Annotations"), {QKeySequence(Qt::CTRL | Qt::Key_R)}, true);
    m_designAction->setChecked(true);
    connect(m_filterBar.thresholdSlider(), &QSlider::valueChanged, this, &ResultsView::thresholdChanged);
}

bool ResultsView::designView() const
{
    return m_designAction->isChecked();
}

int ResultsView::threshold() const
{
    return m_filterBar.thresholdSlider()->value();
}

void ResultsView::showDesignView()
{
    m_resultsAction->setChecked(false);
    m_designAction->setChecked(true);
    m_filterBar.hide();
    emit viewChanged(true);
}

void ResultsView::showResultsView()
{
    m_resultsAction->setChecked(true);
    m_designAction->setChecked(false);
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
