#include "annotate/ui/boxfilejobs.h"

#include "annotate/clamping.h"
#include "annotate/trainingexport.h"
#include "base/ui/statusline.h"
#include "browse/ui/imagebrowser.h"
#include "catalogue/cascadestore.h"
#include "catalogue/ui/cataloguepanel.h"

namespace rastrel {

BoxFileJobs::BoxFileJobs(ImageBrowser &browser, CataloguePanel &catalogue, StatusLine &status, QObject *parent)
    : QObject(parent)
    , m_browser(browser)
    , m_catalogue(catalogue)
    , m_status(status)
{
}

void BoxFileJobs::clampBoxes()
{
    clampBoxFiles(m_browser.pathText(), m_browser.imageListEntries(),
        [this](const QString &boxFile) { m_status.setStatus(boxFile); });
}

void BoxFileJobs::exportTrainingLists()
{
    CascadeStore &store = m_catalogue.store();
    store.loadCascadeColors();
    m_catalogue.showCurrentCascade();
    rastrel::exportTrainingLists(m_browser.pathText(), m_browser.imageListEntries(), store.cascadeColors().lines(),
        {{}, [this](const QString &labelFile) { m_status.setStatus(labelFile); }});
}

} // namespace rastrel
