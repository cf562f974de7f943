/*
 * Switches between the design view and the results view through two checked tool actions. Each
 * switch sets both checks, shows or hides the score filter bar and emits viewChanged. The
 * threshold is read from the filter bar's slider, and its changes are passed on as
 * thresholdChanged. filterImageList waits until the shown image can be left, then reloads the list
 * and narrows it on a worker job.
 */
#include "detect/ui/resultsview.h"

#include "annotate/detectionresults.h"
#include "base/messages.h"
#include "base/ui/filejobrunner.h"
#include "base/ui/toolaction.h"
#include "browse/ui/imagebrowser.h"
#include "detect/ui/scorefilterbar.h"

#include <QAction>
#include <QSlider>

#include <memory>

namespace rastrel {

ResultsView::ResultsView(ScoreFilterBar &filterBar, ImageBrowser &browser, FileJobRunner &jobs, QObject *parent)
    : QObject(parent)
    , m_filterBar(filterBar)
    , m_browser(browser)
    , m_jobs(jobs)
{
    m_designAction = makeToolAction(this, QStringLiteral("tbDesign"), QStringLiteral("Show .bboxes.tsv Annotations"),
        {QKeySequence(Qt::CTRL | Qt::Key_D)}, true);
    m_resultsAction = makeToolAction(this, QStringLiteral("tbDetect"),
        QStringLiteral("Show .bboxes.labelrois.tsv Annotations"), {QKeySequence(Qt::CTRL | Qt::Key_R)}, true);
    // The design view is the one on at the start, matching the filter bar starting hidden.
    m_designAction->setChecked(true);
    connect(m_filterBar.thresholdSlider(), &QSlider::valueChanged, this, &ResultsView::thresholdChanged);
}

bool ResultsView::designView() const
{
    // The design action's check alone stands for the view; the show methods keep the two checks
    // opposite.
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
    // Reloading the list leaves the shown image: its unsaved edits are settled before anything
    // is listed or filtered, however late the answer comes.
    m_browser.whenLeaving([this] {
        // The list is rebuilt from the path box first, so the filter starts from the full current
        // folder listing.
        m_browser.loadPathBoxTarget();
        // Shared so the worker and the end handler work on the same list: the worker removes
        // entries and the end handler lists what remains.
        auto entries = std::make_shared<QStringList>(m_browser.imageListEntries());
        m_jobs.run(
            tr("Reading the results files"),
            [folder = m_browser.pathText(), entries, threshold = threshold()](const JobProgress &progress) {
                keepEntriesWithResultAbove(folder, *entries, threshold, progress);
            },
            // After an error or a stop the entries not looked at are still listed.
            [this, entries](JobEnd) { m_browser.setImageListEntries(*entries); });
    });
}

} // namespace rastrel
