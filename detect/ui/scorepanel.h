#pragma once

#include "detect/evaluation.h"

#include <QDialog>
#include <QFutureWatcher>

class QAction;
class QLabel;
class QProgressBar;
class QPushButton;
class QTableWidget;

namespace rastrel {

class CascadeStore;
class ImageBrowser;
class Messages;
class PrecisionRecallPlot;

// "Score against my boxes": scores the current cascade against the boxes labelled with its name
// in the image folder, on worker threads, with a progress bar and Cancel; then shows the figures,
// the minimum-neighbours sweep as a table and a precision/recall chart, and can narrow the image
// list to the images with misses or false hits.
class ScorePanel : public QDialog
{
    Q_OBJECT

public:
    ScorePanel(CascadeStore &store, ImageBrowser &browser, Messages &messages, QWidget *parent);
    ~ScorePanel() override;

    // The action the cascade list offers.
    QAction *scoreAction() const { return m_scoreAction; }

    // Scores the current cascade on the folder the path box names.
    void scoreCurrentCascade();
    void cancel();
    bool isScoring() const { return m_watcher.isRunning(); }
    // The score shown last; empty before the first one finished.
    const CascadeEvaluation &score() const { return m_score; }

signals:
    // The score is shown; cancelled when the user stopped it first.
    void scoringEnded(bool cancelled);

private:
    void showScore();
    void showProblemImages();
    QString imageFolder() const;

    CascadeStore &m_store;
    ImageBrowser &m_browser;
    Messages &m_messages;
    QAction *m_scoreAction;
    QLabel *m_heading;
    QProgressBar *m_progress;
    QPushButton *m_cancelButton;
    QLabel *m_figures;
    QTableWidget *m_sweepTable;
    PrecisionRecallPlot *m_plot;
    QPushButton *m_problemImagesButton;

    // The run in progress: what it scores, so its results are read against the right folder.
    QString m_cascadeName;
    QString m_folder;
    EvaluationInputs m_inputs;
    QFutureWatcher<ImageEvaluation> m_watcher;
    CascadeEvaluation m_score;
};

} // namespace rastrel
