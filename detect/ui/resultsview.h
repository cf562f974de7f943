#pragma once

#include <QObject>

class QAction;

namespace rastrel {

class FileJobRunner;
class ImageBrowser;
class ScoreFilterBar;

// The switch between the design view (boxes from the box files) and the results view (boxes
// from an outside detector's results, with the score threshold and the list filter shown).
class ResultsView : public QObject
{
    Q_OBJECT

public:
    ResultsView(ScoreFilterBar &filterBar, ImageBrowser &browser, FileJobRunner &jobs, QObject *parent = nullptr);

    // "tbDesign" and "tbDetect", checked in their view.
    QAction *designViewAction() const { return m_designAction; }
    QAction *resultsViewAction() const { return m_resultsAction; }

    bool designView() const;
    int threshold() const;
    void showDesignView();
    void showResultsView();
    // Once the shown image's unsaved edits are settled, reloads the image list and keeps the
    // images with a result above the threshold (the results files are read on a worker).
    void filterImageList();

signals:
    // The boxes must be loaded again for the view now on.
    void viewChanged(bool designView);
    void thresholdChanged(int threshold);

private:
    QAction *m_designAction;
    QAction *m_resultsAction;
    ScoreFilterBar &m_filterBar;
    ImageBrowser &m_browser;
    FileJobRunner &m_jobs;
};

} // namespace rastrel
