#pragma once

#include <QObject>

class QAbstractButton;

namespace rastrel {

class ImageBrowser;
class ScoreFilterBar;

// The switch between the design view (boxes from the box files) and the results view (boxes
// from an outside detector's results, with the score threshold and the list filter shown).
class ResultsView : public QObject
{
    Q_OBJECT

public:
    ResultsView(QAbstractButton *designButton, QAbstractButton *resultsButton, ScoreFilterBar &filterBar,
        ImageBrowser &browser, QObject *parent = nullptr);

    bool designView() const;
    int threshold() const;
    void showDesignView();
    void showResultsView();
    // Reloads the image list and keeps the images with a result above the threshold.
    void filterImageList();

signals:
    // The boxes must be loaded again for the view now on.
    void viewChanged(bool designView);
    void thresholdChanged(int threshold);

private:
    QAbstractButton *m_designButton;
    QAbstractButton *m_resultsButton;
    ScoreFilterBar &m_filterBar;
    ImageBrowser &m_browser;
};

} // namespace rastrel
