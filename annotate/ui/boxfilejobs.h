#pragma once

#include <QObject>

namespace rastrel {

class CataloguePanel;
class ImageBrowser;
class StatusLine;

// The two tool-bar jobs over every listed image's box files: clamping their coordinates and
// exporting the training lists.
class BoxFileJobs : public QObject
{
    Q_OBJECT

public:
    BoxFileJobs(ImageBrowser &browser, CataloguePanel &catalogue, StatusLine &status, QObject *parent = nullptr);

    void clampBoxes();
    // Collects the cascade colours first: they are the export's classes.
    void exportTrainingLists();

private:
    ImageBrowser &m_browser;
    CataloguePanel &m_catalogue;
    StatusLine &m_status;
};

} // namespace rastrel
