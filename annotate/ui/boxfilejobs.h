#pragma once

#include <QObject>

class QAction;

namespace rastrel {

class CascadeStore;
class ImageBrowser;
class Messages;
class StatusLine;

// The two tool-bar jobs over every listed image's box files: clamping their coordinates and
// exporting the training lists.
class BoxFileJobs : public QObject
{
    Q_OBJECT

public:
    BoxFileJobs(ImageBrowser &browser, CascadeStore &cascades, StatusLine &status, Messages &messages,
        QObject *parent = nullptr);

    QAction *clampAction() const { return m_clampAction; }
    QAction *exportAction() const { return m_exportAction; }

    // Tells what clamping would do and asks first; then shows each file it changes and how many.
    void clampBoxes();
    // Collects the cascade colours first: they are the export's classes.
    void exportTrainingLists();

signals:
    // Collecting the colours moved the catalogue list's current row; its view follows.
    void cascadeColorsLoaded();

private:
    ImageBrowser &m_browser;
    CascadeStore &m_cascades;
    StatusLine &m_status;
    Messages &m_messages;
    QAction *m_clampAction;
    QAction *m_exportAction;
};

} // namespace rastrel
