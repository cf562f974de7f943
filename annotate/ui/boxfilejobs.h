#pragma once

#include "base/ui/filejobrunner.h"
#include "browse/ui/imagebrowser.h"

#include <QObject>

#include <functional>

class QAction;

namespace rastrel {

class CascadeStore;
class Messages;
class StatusLine;

// The jobs over every listed image's box and label files: the tool bar's clamping of coordinates
// and export of the training lists, and the carrying of a renamed cascade's name into the labels.
// They read and write the files on a worker thread while the window waits behind their progress
// dialog.
class BoxFileJobs : public QObject
{
    Q_OBJECT

public:
    BoxFileJobs(FileJobRunner &jobs, ImageBrowser &browser, CascadeStore &cascades, StatusLine &status,
        Messages &messages, QObject *parent = nullptr);

    QAction *clampAction() const { return m_clampAction; }
    QAction *exportAction() const { return m_exportAction; }

    // Tells what clamping would do and asks first, then settles the shown image's unsaved edits;
    // then shows each file it changes and how many.
    void clampBoxes();
    // Collects the cascade colours first: they are the export's classes.
    void exportTrainingLists();

    // Rewrites every label oldName as newName, then tells `done` how many label files changed.
    void renameLabel(const QString &oldName, const QString &newName, const std::function<void(int)> &done);

signals:
    // The box files were rewritten; the shown image's boxes are read again.
    void boxFilesRewritten();
    // Collecting the colours moved the catalogue list's current row; its view follows.
    void cascadeColorsLoaded();
    // The label files were rewritten (all of them, or those done before a stop).
    void labelRenamed(const QString &oldName, const QString &newName);

private:
    void clampListedBoxFiles(const QString &folder, const QStringList &entries, qsizetype planned);

    ImageBrowser &m_browser;
    CascadeStore &m_cascades;
    StatusLine &m_status;
    Messages &m_messages;
    FileJobRunner &m_jobs;
    QAction *m_clampAction;
    QAction *m_exportAction;
};

} // namespace rastrel
