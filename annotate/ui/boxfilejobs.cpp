#include "annotate/ui/boxfilejobs.h"

#include "annotate/clamping.h"
#include "annotate/trainingexport.h"
#include "base/messages.h"
#include "base/ui/statusline.h"
#include "base/ui/toolaction.h"
#include "browse/ui/imagebrowser.h"
#include "catalogue/cascadestore.h"

#include <QAction>

namespace rastrel {

BoxFileJobs::BoxFileJobs(
    ImageBrowser &browser, CascadeStore &cascades, StatusLine &status, Messages &messages, QObject *parent)
    : QObject(parent)
    , m_browser(browser)
    , m_cascades(cascades)
    , m_status(status)
    , m_messages(messages)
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
    const ClampPlan plan = planClamping(folder, entries);
    const auto clamp = [this, folder, entries, planned = plan.boxFiles.size()] {
        int changed = 0;
        clampBoxFiles(folder, entries, [&](const QString &boxFile) {
            ++changed;
            m_status.setStatus(boxFile);
        });
        m_status.setStatus(QStringLiteral("%1 of %2 box files changed").arg(changed).arg(planned));
        emit boxFilesRewritten();
    };
    m_messages.ask(clampQuestion(plan), {MessageButton::Yes, MessageButton::Cancel}, [this, clamp](MessageButton answer) {
        if (answer != MessageButton::Yes)
            return;
        if (m_leaveCheck)
            m_leaveCheck(clamp, {});
        else
            clamp();
    });
}

void BoxFileJobs::exportTrainingLists()
{
    m_cascades.loadCascadeColors();
    emit cascadeColorsLoaded();
    rastrel::exportTrainingLists(m_browser.pathText(), m_browser.imageListEntries(), m_cascades.cascadeColors().lines(),
        {{}, [this](const QString &labelFile) { m_status.setStatus(labelFile); }});
}

} // namespace rastrel
