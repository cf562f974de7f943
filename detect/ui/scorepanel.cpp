/*
 * A non-modal dialog that scores the picked cascade against the boxes labelled with its name in
 * the image folder. The action calls scoreCurrentCascade, which checks its inputs by throwing
 * Error, lists the box files, resets the display and starts the evaluation on workers. The future
 * watcher drives the progress bar and calls showScore when the workers end, cancelled or not.
 * showScore summarises the results into the figures, the sweep table and the plot. The cascade
 * name, folder, inputs and score it keeps are then used by showProblemImages to list the images
 * with misses or false hits in the browser.
 */
#include "detect/ui/scorepanel.h"

#include "base/cascadefolder.h"
#include "base/error.h"
#include "base/folderpath.h"
#include "base/messages.h"
#include "browse/ui/imagebrowser.h"
#include "browse/filelist.h"
#include "catalogue/cascadenames.h"
#include "catalogue/cascadestore.h"
#include "detect/ui/precisionrecallplot.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace rastrel {

namespace {

// Three decimals always, so 0.8 shows as "0.800" and table columns line up.
QString fraction(double value)
{
    return QString::number(value, 'f', 3);
}

} // namespace

ScorePanel::ScorePanel(CascadeStore &store, ImageBrowser &browser, Messages &messages, QWidget *parent)
    : QDialog(parent)
    , m_store(store)
    , m_browser(browser)
    , m_messages(messages)
{
    setObjectName(QStringLiteral("dlgScore"));
    setWindowTitle(tr("Score against my boxes"));
    setModal(false);

    m_scoreAction = new QAction(tr("Score against my boxes"), this);
    m_scoreAction->setObjectName(QStringLiteral("actScoreCascade"));
    m_scoreAction->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_E));
    m_scoreAction->setToolTip(
        tr("Score the selected cascade against the boxes labelled with its name in the image folder (%1)")
            .arg(m_scoreAction->shortcut().toString(QKeySequence::NativeText)));
    // The checks in scoreCurrentCascade throw Error, so the call runs inside guarded with the
    // messages object instead of directly in the slot.
    connect(m_scoreAction, &QAction::triggered, this, [this] { guarded(m_messages, [this] { scoreCurrentCascade(); }); });

    m_heading = new QLabel(this);
    m_heading->setObjectName(QStringLiteral("lblScoreHeading"));
    m_heading->setWordWrap(true);
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("pbScore"));
    m_cancelButton = new QPushButton(tr("Cancel"), this);
    m_cancelButton->setObjectName(QStringLiteral("btnScoreCancel"));
    connect(m_cancelButton, &QPushButton::clicked, this, &ScorePanel::cancel);
    auto *progressRow = new QHBoxLayout;
    progressRow->addWidget(m_progress, 1);
    progressRow->addWidget(m_cancelButton);

    m_figures = new QLabel(this);
    m_figures->setObjectName(QStringLiteral("lblScoreFigures"));
    m_figures->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_figures->setWordWrap(true);
    // Seven columns, matching the seven cells showScore builds for each row.
    m_sweepTable = new QTableWidget(0, 7, this);
    m_sweepTable->setObjectName(QStringLiteral("tblScoreSweep"));
    m_sweepTable->setHorizontalHeaderLabels(
        {tr("Neighbours"), tr("Hits"), tr("False"), tr("Misses"), tr("Precision"), tr("Recall"), tr("F1")});
    m_sweepTable->verticalHeader()->hide();
    m_sweepTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_sweepTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_sweepTable->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_plot = new PrecisionRecallPlot(this);
    m_plot->setObjectName(QStringLiteral("PrecisionRecallPlot"));
    auto *results = new QHBoxLayout;
    results->addWidget(m_sweepTable, 3);
    results->addWidget(m_plot, 2);

    m_problemImagesButton = new QPushButton(tr("List only the images with misses or false hits"), this);
    m_problemImagesButton->setObjectName(QStringLiteral("btnShowProblemImages"));
    // Enabled only by a finished score that has an image with misses or false hits.
    m_problemImagesButton->setEnabled(false);
    connect(m_problemImagesButton, &QPushButton::clicked, this, [this] { guarded(m_messages, [this] { showProblemImages(); }); });
    auto *closeButton = new QPushButton(tr("Close"), this);
    closeButton->setObjectName(QStringLiteral("btnScoreClose"));
    connect(closeButton, &QPushButton::clicked, this, &QDialog::close);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_problemImagesButton);
    buttons->addStretch(1);
    buttons->addWidget(closeButton);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_heading);
    layout->addLayout(progressRow);
    layout->addWidget(m_figures);
    layout->addLayout(results, 1);
    layout->addLayout(buttons);
    resize(760, 440);

    connect(&m_watcher, &QFutureWatcherBase::progressRangeChanged, m_progress, &QProgressBar::setRange);
    connect(&m_watcher, &QFutureWatcherBase::progressValueChanged, m_progress, &QProgressBar::setValue);
    // The watcher's finished signal also comes after a cancel; showScore tells the two cases
    // apart.
    connect(&m_watcher, &QFutureWatcherBase::finished, this, [this] { guarded(m_messages, [this] { showScore(); }); });
}

ScorePanel::~ScorePanel()
{
    // The workers hold only the evaluator they share; stop them before the window goes.
    m_watcher.cancel();
    // cancel only asks the workers to stop; waiting blocks until they return, so none outlives the
    // dialog.
    m_watcher.waitForFinished();
}

QString ScorePanel::imageFolder() const
{
    const QString path = m_browser.pathText();
    // The path box may name a file; then its folder is used. Example: "/photos/a.jpg" gives
    // "/photos".
    return QFileInfo(path).isFile() ? QFileInfo(path).absolutePath() : path;
}

void ScorePanel::scoreCurrentCascade()
{
    // One scoring at a time: while one runs, the action only brings the window forward.
    if (m_watcher.isRunning()) {
        show();
        raise();
        return;
    }
    if (!m_store.hasCurrentCascade())
        throw Error(tr("No cascade is picked.\r\nPick the cascade to score in the cascade list."));
    const QString name = m_store.currentCascadeName();
    // An empty problem text means the name is usable; otherwise that text is the error shown.
    if (!folderNameProblem(name).isEmpty())
        throw Error(folderNameProblem(name));
    const QString folder = imageFolder();
    if (!QFileInfo(folder).isDir())
        throw Error(tr("The path box names no folder: %1").arg(QDir::toNativeSeparators(folder)));
    const QString cascadeFile = CascadeFolder(m_store.cascadePath(name)).classifierFile();
    if (!QFileInfo(cascadeFile).isFile())
        throw Error(tr("The cascade %1 is not trained yet: %2 does not exist.").arg(name, QDir::toNativeSeparators(cascadeFile)));

    // Listing the box files is quick; the cascade is parsed and every image decoded and searched
    // on the workers.
    m_cascadeName = name;
    m_folder = folder;
    m_inputs = evaluationInputs(folder);
    // Cleared so no score of an earlier run is left while the new one runs.
    m_score = {};
    // One const evaluator with default settings, shared by all workers; it is the only state they
    // hold.
    auto evaluator = std::make_shared<const CascadeEvaluator>(cascadeFile, name, EvaluationSettings{});
    m_heading->setText(tr("Scoring %1 against the boxes labelled %1 in %2 images of %3 (%4 without a box file left out)...")
                           .arg(name)
                           .arg(m_inputs.images.size())
                           .arg(QDir::toNativeSeparators(folder))
                           .arg(m_inputs.imagesWithoutBoxFile));
    m_figures->clear();
    m_sweepTable->setRowCount(0);
    m_plot->setPoints({}, {}, -1);
    m_problemImagesButton->setEnabled(false);
    // At least 1, so an empty image list still gives a normal range; QProgressBar shows 0 to 0 as
    // a busy indicator.
    m_progress->setRange(0, std::max<qsizetype>(1, m_inputs.images.size()));
    m_progress->setValue(0);
    m_cancelButton->setEnabled(true);
    // The watcher now follows the new future; its progress and finished signals drive the panel.
    m_watcher.setFuture(startEvaluation(std::move(evaluator), m_inputs.images));
    show();
    raise();
}

void ScorePanel::cancel()
{
    m_watcher.cancel();
}

void ScorePanel::showScore()
{
    m_cancelButton->setEnabled(false);
    const QFuture<ImageEvaluation> finished = m_watcher.future();
    // A cancelled run shows no figures: everything was cleared when it started and stays empty.
    if (finished.isCanceled()) {
        m_heading->setText(tr("Scoring %1 was cancelled.").arg(m_cascadeName));
        emit scoringEnded(true);
        return;
    }
    const QList<ImageEvaluation> results = finished.results();
    // The images without a box file are passed along only to be reported; they were never scored.
    m_score = summarizeEvaluation({results.begin(), results.end()}, m_inputs.imagesWithoutBoxFile);
    const DetectionCounts &total = m_score.total;
    m_heading->setText(tr("%1 on %2: %3 images scored, %4 without a box file left out.")
                           .arg(m_cascadeName, QDir::toNativeSeparators(m_folder))
                           .arg(m_score.images.size() - std::size_t(m_score.problems.size()))
                           .arg(m_score.imagesWithoutBoxFile));
    // The headline figures are those of the total, at the neighbour setting the detector itself
    // uses.
    QString figures = tr("At %1 neighbours: %2 boxes, %3 hits, %4 false hits, %5 misses. Precision %6, recall %7, F1 %8.")
                          .arg(kDetectionMinNeighbours)
                          .arg(total.truth())
                          .arg(total.hits)
                          .arg(total.falseHits)
                          .arg(total.misses)
                          .arg(fraction(total.precision()), fraction(total.recall()), fraction(total.f1()));
    if (!m_score.problems.isEmpty())
        figures += u'\n' + tr("Not scored: %1").arg(m_score.problems.join(QStringLiteral("; ")));
    m_figures->setText(figures);

    std::vector<QPointF> points;
    QStringList labels;
    m_sweepTable->setRowCount(int(m_score.sweep.size()));
    // The row index is the neighbour setting: row 0 is 0 neighbours, row 1 is 1, and so on.
    for (int setting = 0; setting < int(m_score.sweep.size()); ++setting) {
        const DetectionCounts &counts = m_score.sweep[size_t(setting)];
        const QStringList cells{QString::number(setting), QString::number(counts.hits),
            QString::number(counts.falseHits), QString::number(counts.misses), fraction(counts.precision()),
            fraction(counts.recall()), fraction(counts.f1())};
        for (int column = 0; column < cells.size(); ++column) {
            auto *item = new QTableWidgetItem(cells[column]);
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            m_sweepTable->setItem(setting, column, item);
        }
        points.emplace_back(counts.recall(), counts.precision());
        labels << QString::number(setting);
    }
    // The detector's own setting is selected only when the sweep reaches it.
    if (kDetectionMinNeighbours < m_sweepTable->rowCount())
        m_sweepTable->selectRow(kDetectionMinNeighbours);
    // The same index marks the plot point; if the sweep is shorter, no point matches and none is
    // highlighted.
    m_plot->setPoints(points, labels, kDetectionMinNeighbours);
    m_problemImagesButton->setEnabled(std::any_of(m_score.images.begin(), m_score.images.end(),
        [](const ImageEvaluation &image) { return image.counts.misses > 0 || image.counts.falseHits > 0; }));
    emit scoringEnded(false);
}

void ScorePanel::showProblemImages()
{
    QStringList entries;
    for (const ImageEvaluation &image : m_score.images) {
        if (image.counts.misses > 0 || image.counts.falseHits > 0)
            entries << QFileInfo(image.imagePath).fileName();
    }
    if (entries.isEmpty())
        return;
    // The folder goes into the path box before the list is replaced; then the first problem image
    // is selected and opened.
    m_browser.setPathText(m_folder);
    m_browser.setImageListEntries(entries);
    m_browser.selectEntryOfFile(entries.first());
    m_browser.openImage(pathInFolder(m_folder, entries.first()));
}

} // namespace rastrel
