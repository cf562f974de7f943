/*
 * Runs each job on the FileJobRunner as a worker function plus an end callback. The worker's
 * inputs are copied into its captures when the job starts. Results shared through a shared_ptr are
 * written by the worker and read only in the end callback, after the worker has ended. Clamping is
 * two jobs in sequence: a plan, then a question, then settling the shown image's edits through
 * whenLeaving, then the rewrite.
 */
#include "annotate/ui/boxfilejobs.h"

#include "annotate/boxfiles.h"
#include "annotate/clamping.h"
#include "annotate/trainingexport.h"
#include "base/messages.h"
#include "base/ui/statusline.h"
#include "base/ui/toolaction.h"
#include "browse/ui/imagebrowser.h"
#include "catalogue/cascadestore.h"

#include <QAction>

#include <memory>

namespace rastrel {

BoxFileJobs::BoxFileJobs(FileJobRunner &jobs, ImageBrowser &browser, CascadeStore &cascades, StatusLine &status,
    Messages &messages, QObject *parent)
    : QObject(parent)
    , m_browser(browser)
    , m_cascades(cascades)
    , m_status(status)
    , m_messages(messages)
    , m_jobs(jobs)
{
    m_exportAction = makeToolAction(this, QStringLiteral("tbScanImagesForBBox"),
        QStringLiteral("Scan all Images and Generate Virtual Annotation; train_img_file train_roi_file"),
        {QKeySequence(Qt::CTRL | Qt::Key_E)});
    m_clampAction = makeToolAction(this, QStringLiteral("tbShrinkToDimensions"),
        QStringLiteral("Rescan all files, and recreate for each file it's .bboxes.tsv file"));
    connect(m_exportAction, &QAction::triggered, this, [this] { guarded(m_messages, [this] { exportTrainingLists(); }); });
    connect(m_clampAction, &QAction::triggered, this, [this] { guarded(m_messages, [this] { clampBoxes(); }); });
}

void BoxFileJobs::clampBoxes()
{
    const QString folder = m_browser.pathText();
    const QStringList entries = m_browser.imageListEntries();
    // Filled by the worker and read only in the end callback after a Done end.
    auto plan = std::make_shared<ClampPlan>();
    m_jobs.run(
        tr("Reading the box files"),
        [folder, entries, plan](const JobProgress &progress) { *plan = planClamping(folder, entries, progress); },
        [this, folder, entries, plan](JobEnd end) {
            // A stopped or failed planning job asks nothing.
            if (end != JobEnd::Done)
                return;
            m_messages.ask(clampQuestion(*plan), {MessageButton::Yes, MessageButton::Cancel},
                [this, folder, entries, planned = plan->boxFiles.size()](MessageButton answer) {
                    if (answer != MessageButton::Yes)
                        return;
                    // The shown image's unsaved edits are settled first, as when it is left.
                    m_browser.whenLeaving(
                        [this, folder, entries, planned] { clampListedBoxFiles(folder, entries, planned); });
                });
        });
}

void BoxFileJobs::clampListedBoxFiles(const QString &folder, const QStringList &entries, qsizetype planned)
{
    auto changed = std::make_shared<int>(0); // counted on the worker, read once it has ended
    m_jobs.run(
        tr("Clamping the box files"),
        [folder, entries, changed](const JobProgress &progress) {
            clampBoxFiles(
                folder, entries,
                [&](const QString &boxFile) {
                    ++*changed;
                    progress.note(boxFile);
                },
                progress);
        },
        [this, changed, planned](JobEnd end) {
            // A failed job sets no status here. A stop shows the partial count, for example
            // "Stopped: 3 of 10 box files changed".
            if (end != JobEnd::Failed)
                m_status.setStatus((end == JobEnd::Stopped ? QStringLiteral("Stopped: %1 of %2 box files changed")
                                                           : QStringLiteral("%1 of %2 box files changed"))
                                       .arg(*changed)
                                       .arg(planned));
            // Files finished before a stop or an error stay rewritten.
            emit boxFilesRewritten();
        });
}

void BoxFileJobs::exportTrainingLists()
{
    // The colours are loaded on the main thread before the job starts. Their lines are copied into
    // the worker's captures, so the worker never touches the store.
    m_cascades.loadCascadeColors();
    emit cascadeColorsLoaded();
    m_jobs.run(
        tr("Writing the training lists"),
        [folder = m_browser.pathText(), entries = m_browser.imageListEntries(),
            colorLines = m_cascades.cascadeColors().lines()](const JobProgress &progress) {
            rastrel::exportTrainingLists(
                folder, entries, colorLines, {{}, [&](const QString &labelFile) { progress.note(labelFile); }, progress});
        },
        [this](JobEnd end) {
            // Only a stop gets a status here.
            if (end == JobEnd::Stopped)
                m_status.setStatus(QStringLiteral("Export stopped; the training lists are as they were"));
        });
}

void BoxFileJobs::renameLabel(const QString &oldName, const QString &newName, const std::function<void(int)> &done)
{
    auto changed = std::make_shared<int>(0);
    m_jobs.run(
        tr("Renaming the labels"),
        [folder = m_browser.pathText(), entries = m_browser.imageListEntries(), oldName, newName,
            changed](const JobProgress &progress) {
            *changed = renameLabelInFiles(folder, entries, oldName, newName, progress);
        },
        [this, changed, done, oldName, newName](JobEnd end) {
            // A stop also emits labelRenamed, because the files done so far already carry the new
            // name. done is called only when the job finishes.
            if (end != JobEnd::Failed)
                emit labelRenamed(oldName, newName);
            if (end == JobEnd::Done)
                done(*changed);
            else if (end == JobEnd::Stopped)
                m_status.setStatus(QStringLiteral("Renaming the labels was stopped; the files done keep the new name"));
        });
}

} // namespace rastrel
