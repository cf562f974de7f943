/*
 * Builds the main window from its feature objects, lays out their widgets and connects them so
 * each feature's signals reach the others. The constructor creates the features in the order their
 * references to each other require. It then places their actions, builds the splitters, creates
 * the settings and wires the signals before start-up runs. Closing is negotiated: the annotation
 * boxes and a running training are settled first, possibly through answers given later, and the
 * window closes again once they agree. Settings are restored on show and saved when a close is
 * accepted or the window is destroyed.
 */
#include "app/ui/mainwindow.h"

#include "annotate/ui/annotationboxes.h"
#include "annotate/ui/annotationpanel.h"
#include "annotate/ui/samplecropper.h"
#include "annotate/ui/boxfilejobs.h"
#include "annotate/ui/selectionmarker.h"
#include "app/ui/detectioncrops.h"
#include "app/ui/maintoolbar.h"
#include "app/ui/windowsettings.h"
#include "base/buildinfo.h"
#include "base/messages.h"
#include "base/ui/filejobrunner.h"
#include "base/ui/statusline.h"
#include "base/ui/titlelabel.h"
#include "browse/ui/imagebrowser.h"
#include "catalogue/ui/cataloguepanel.h"
#include "detect/ui/detectionview.h"
#include "detect/ui/resultsview.h"
#include "detect/ui/scorefilterbar.h"
#include "detect/ui/scorepanel.h"
#include "picture/ui/picturecanvas.h"
#include "training/ui/logconsole.h"
#include "training/ui/stagemonitor.h"
#include "training/ui/trainingpanel.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDockWidget>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>
#include <QStyle>
#include <QTableView>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace rastrel {

namespace {

// The designed title; %1 takes the build version, and showCaption appends the current image's file
// name after it.
const QString kDesignedCaption = QStringLiteral("rastrel@example.org - Rastrel v%1 - Images Tagging Taglune : ")
                                      .arg(QLatin1String(kVersion));

// Panes cannot be dragged shut because children are not collapsible; the handle width sets the
// grab area between panes.
QSplitter *makeSplitter(const QString &name, Qt::Orientation orientation, int handleWidth, QWidget *parent)
{
    auto *result = new QSplitter(orientation, parent);
    result->setObjectName(name);
    result->setHandleWidth(handleWidth);
    result->setChildrenCollapsible(false);
    return result;
}

// A vertical stack with equal margins on all sides; with the zero defaults the children fill their
// owner edge to edge.
QVBoxLayout *stackLayout(QWidget *owner, int margin = 0, int spacing = 0)
{
    auto *layout = new QVBoxLayout(owner);
    layout->setContentsMargins(margin, margin, margin, margin);
    layout->setSpacing(spacing);
    return layout;
}

} // namespace

// The folder is stored with a trailing slash: "/data" becomes "/data/", and "/data/" stays as it
// is. Later features take references to earlier ones, so the order below matters: the catalogue
// before the views that use its store, the log console after the status line, the crops before the
// cropper, the file-job runner before the box-file jobs and the results view.
MainWindow::MainWindow(const QString &dataFolder, Messages &messages, QWidget *parent)
    : QMainWindow(parent)
    , m_exeFolder(dataFolder.endsWith(u'/') ? dataFolder : dataFolder + u'/')
    , m_messages(messages)
    , m_caption(kDesignedCaption)
{
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(m_caption);
    QFont designed(QStringLiteral("Tahoma"));
    designed.setPointSize(8);
    setFont(designed);
    m_statusLine = new StatusLine(this);
    m_browser = new ImageBrowser(m_exeFolder, m_messages, this);
    m_catalogue = new CataloguePanel(m_exeFolder, *this, this);
    m_logConsole = new LogConsole(*m_statusLine, this);
    m_toolBar = new MainToolBar(this);
    m_canvas = new PictureCanvas(this);
    // The score filter bar takes an icon from the tool bar's image list, so the tool bar must
    // exist first.
    m_scoreFilter = new ScoreFilterBar(m_toolBar->images().value(13), this);
    m_annotationPanel = new AnnotationPanel(this);
    m_detection = new DetectionView(*m_canvas, m_catalogue->store(), m_exeFolder, this);
    m_trainingPanel = new TrainingPanel(m_exeFolder, m_catalogue->store(), *m_logConsole, *m_statusLine, m_messages, this);
    m_annotationBoxes = new AnnotationBoxes(
        *m_canvas, *m_annotationPanel, *m_browser, m_catalogue->store(), *m_statusLine, m_messages, this);
    m_selectionMarker = new SelectionMarker(
        *m_canvas, *m_annotationBoxes, *m_annotationPanel, *m_browser, *m_statusLine, m_messages, this);
    m_detectionCrops = std::make_unique<DetectionCrops>(*m_detection);
    m_cropper = new SampleCropper(m_catalogue->store(), *m_canvas, *m_detectionCrops, *m_selectionMarker, m_messages, this);
    m_fileJobs = new FileJobRunner(*this, *m_statusLine, m_messages, this);
    m_boxFileJobs = new BoxFileJobs(*m_fileJobs, *m_browser, m_catalogue->store(), *m_statusLine, m_messages, this);
    m_resultsView = new ResultsView(*m_scoreFilter, *m_browser, *m_fileJobs, this);
    m_scorePanel = new ScorePanel(m_catalogue->store(), *m_browser, m_messages, this);
    m_stageMonitor = new StageMonitor(this);
    // Actions are placed before buildLayout puts the tool bar into the centre panel.
    placeActions();
    buildLayout();
    // Settings come after the layout and before wiring, because wireFeatures connects to their
    // signals.
    m_settings = new WindowSettings(*this, *m_browser, m_exeFolder, m_messages);
    wireFeatures();
    // Wider than the designed 729 x 637, so the whole tool bar and the property names fit at first start.
    resize(880, 660);
    setMinimumSize(520, 420);
    // The window itself takes the focus when a click lands on no control; then a key closes it.
    setFocusPolicy(Qt::ClickFocus);
    // Start-up runs last, once every feature is built and connected, so the signals it causes
    // reach their receivers.
    guarded(m_messages, [this] { startUp(); });
}

MainWindow::~MainWindow()
{
    // Settings are written at close; a window destroyed without closing writes them now.
    m_settings->saveOnce();
    // The catalogue's models follow its tables; the panel goes before the widgets it feeds.
    delete m_catalogue;
}

void MainWindow::setNewCascadeDialog(NewCascadeDialog *dialog)
{
    m_catalogue->setNewCascadeDialog(dialog);
}

void MainWindow::placeActions()
{
    // The tool bar in its fixed order, groups between separators; the picture's own commands
    // follow.
    m_toolBar->placeAction(m_catalogue->newCascadeAction(), 2);
    m_toolBar->addSeparator();
    m_toolBar->placeAction(m_detection->showDetectionsAction(), 3);
    m_toolBar->addSeparator();
    m_toolBar->placeAction(m_cropper->positiveModeAction(), 0);
    m_toolBar->placeAction(m_cropper->negativeModeAction(), 1);
    m_toolBar->placeAction(m_cropper->markerCropAction(), 6);
    m_toolBar->addSeparator();
    m_toolBar->placeAction(m_selectionMarker->annotationModeAction(), 7);
    m_toolBar->placeAction(m_annotationBoxes->removeAction(), 10);
    m_toolBar->placeAction(m_annotationBoxes->saveAction(), 9);
    m_toolBar->placeAction(m_boxFileJobs->exportAction(), 8);
    m_toolBar->addSeparator();
    m_toolBar->placeAction(m_trainingPanel->runAction(), 5);
    // The stop button has no image in the list; it shows the style's stop sign.
    m_trainingPanel->stopAction()->setIcon(style()->standardIcon(QStyle::SP_MediaStop));
    // With -1 the button keeps the icon set just above, and records -1 in its "imageIndex"
    // property.
    m_toolBar->placeAction(m_trainingPanel->stopAction(), -1);
    // Shares image 6 with the marker-crop button.
    m_toolBar->placeAction(m_boxFileJobs->clampAction(), 6);
    m_toolBar->addSeparator();
    m_toolBar->placeAction(m_resultsView->designViewAction(), 11);
    m_toolBar->placeAction(m_resultsView->resultsViewAction(), 12);
    m_toolBar->addSeparator();
    // Canvas commands get text-only buttons; the icon text set here is what each button shows.
    const auto placeWithText = [this](QAction *action, const QString &text) {
        action->setIconText(text);
        m_toolBar->placeAction(action, -1)->setToolButtonStyle(Qt::ToolButtonTextOnly);
    };
    placeWithText(m_canvas->zoomInAction(), QStringLiteral("+"));
    placeWithText(m_canvas->zoomOutAction(), QStringLiteral("\u2212"));
    placeWithText(m_canvas->fitAction(), QStringLiteral("Fit"));
    placeWithText(m_canvas->actualSizeAction(), QStringLiteral("1:1"));
    // Commands without a button still answer their keys anywhere in the window.
    addActions({m_annotationBoxes->undoAction(), m_annotationBoxes->redoAction(), m_browser->nextImageAction(),
        m_browser->previousImageAction(), m_selectionMarker->leaveAction()});
}

// Three nested splitters: Splitter3 puts the log console under everything else, Splitter1 puts the
// image list left of the rest, and Splitter2 splits that rest into the centre and the right
// column. Stretch factors let only the centre and the upper area grow on resize; setSizes gives
// starting pixel sizes, such as 121 for the list and 752 for the rest.
void MainWindow::buildLayout()
{
    auto *client = new QWidget(this);
    QVBoxLayout *clientLayout = stackLayout(client);
    setCentralWidget(client);
    clientLayout->addWidget(m_browser->pathStrip());

    QSplitter *logSplitter = makeSplitter(QStringLiteral("Splitter3"), Qt::Vertical, 8, client);
    QSplitter *listSplitter = makeSplitter(QStringLiteral("Splitter1"), Qt::Horizontal, 7, logSplitter);
    QSplitter *columnSplitter = makeSplitter(QStringLiteral("Splitter2"), Qt::Horizontal, 7, listSplitter);
    columnSplitter->addWidget(buildCentre());
    columnSplitter->addWidget(buildRightColumn());
    columnSplitter->setStretchFactor(0, 1);
    columnSplitter->setStretchFactor(1, 0);
    listSplitter->addWidget(m_browser->imageList());
    listSplitter->addWidget(columnSplitter);
    listSplitter->setStretchFactor(0, 0);
    listSplitter->setStretchFactor(1, 1);
    listSplitter->setSizes({121, 752});
    columnSplitter->setSizes({452, 290});

    logSplitter->addWidget(listSplitter);
    logSplitter->addWidget(m_logConsole->console());
    logSplitter->setStretchFactor(0, 1);
    logSplitter->setStretchFactor(1, 0);
    logSplitter->setSizes({440, 103});
    clientLayout->addWidget(logSplitter, 1);
    clientLayout->addWidget(m_logConsole->gaugeStrip());
    // setStatusBar also makes the window the status line's parent.
    setStatusBar(m_statusLine);

    // Shown from the start of a training run; the user may close it.
    auto *stages = new QDockWidget(tr("Training stages"), this);
    stages->setObjectName(QStringLiteral("dockStages"));
    stages->setWidget(m_stageMonitor);
    addDockWidget(Qt::BottomDockWidgetArea, stages);
    stages->hide();
}

// The tool bar sits above a vertical splitter with the canvas over a details panel; only the
// canvas grows on resize, and the hint view takes the details panel's spare height.
QWidget *MainWindow::buildCentre()
{
    auto *centre = new QWidget(this);
    centre->setObjectName(QStringLiteral("Panel2"));
    QVBoxLayout *layout = stackLayout(centre);
    layout->addWidget(m_toolBar);

    QSplitter *detailSplitter = makeSplitter(QStringLiteral("Splitter4"), Qt::Vertical, 10, centre);
    auto *details = new QWidget(detailSplitter);
    details->setObjectName(QStringLiteral("Panel3"));
    QVBoxLayout *detailLayout = stackLayout(details, 2, 2);
    detailLayout->addWidget(m_scoreFilter);
    detailLayout->addWidget(m_catalogue->propertyNameLabel());
    detailLayout->addWidget(m_catalogue->defaultValueLabel());
    detailLayout->addWidget(m_catalogue->hintView(), 1);

    detailSplitter->addWidget(m_canvas);
    detailSplitter->addWidget(details);
    detailSplitter->setStretchFactor(0, 1);
    detailSplitter->setStretchFactor(1, 0);
    detailSplitter->setSizes({300, 136});
    layout->addWidget(detailSplitter, 1);
    return centre;
}

// The column scrolls only vertically: with the horizontal bar off and the widget resizable, it
// follows the scroll area's width, and the property view takes any spare height.
QWidget *MainWindow::buildRightColumn()
{
    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("ScrollBox1"));
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *column = new QWidget;
    column->setObjectName(QStringLiteral("Panel1"));
    QVBoxLayout *layout = stackLayout(column);
    layout->addWidget(m_annotationPanel);
    layout->addWidget(makeTitleLabel(QStringLiteral("Label1"), QStringLiteral("Cascade List"), column));
    layout->addWidget(m_catalogue->cascadeListView());
    layout->addWidget(makeTitleLabel(QStringLiteral("Label3"), QStringLiteral("Cascade properties"), column));
    layout->addWidget(m_catalogue->propertyView(), 1);
    scroll->setWidget(column);
    return scroll;
}

void MainWindow::wireFeatures()
{
    // Detection shows the image as soon as the browser starts loading it.
    connect(m_browser, &ImageBrowser::imageLoading, this, [this](const QString &fileName) {
        m_detection->showImage(fileName);
    });
    connect(m_browser, &ImageBrowser::imageOpened, this, &MainWindow::showCaption);
    // Log lines from the browser, the settings and the detection view each reach the console
    // through guarded with the window's messages.
    connect(m_browser, &ImageBrowser::logLine, this, [this](const QString &line) {
        guarded(m_messages, [&] { m_logConsole->appendLine(line); });
    });
    connect(m_settings, &WindowSettings::problem, this, [this](const QString &line) {
        guarded(m_messages, [&] { m_logConsole->appendLine(line); });
    });
    connect(m_detection, &DetectionView::logLine, this, [this](const QString &line) {
        guarded(m_messages, [&] { m_logConsole->appendLine(line); });
    });
    connect(m_detection, &DetectionView::status, m_statusLine, &StatusLine::showReadout);
    connect(m_trainingPanel, &TrainingPanel::runningCascadeChanged, m_catalogue, &CataloguePanel::setCascadeInTraining);
    // A press on the picture itself sets the selected annotation to -1, while a press on a
    // detection goes to the cropper.
    connect(m_detection, &DetectionView::picturePressed, this, [this] { m_annotationBoxes->setSelectedAnnotation(-1); });
    connect(m_detection, &DetectionView::detectionPressed, m_cropper, &SampleCropper::captureDetection);
    connect(m_selectionMarker, &SelectionMarker::cropRequested, this,
        [this] { guarded(m_messages, [this] { m_cropper->saveMarkerCrop(); }); });
    // Entering annotation mode makes the cropper leave its crop modes.
    connect(m_selectionMarker, &SelectionMarker::annotationModeEntered, m_cropper, &SampleCropper::leaveCropModes);
    // true shows the results view, false the design view.
    connect(m_settings, &WindowSettings::viewRestored, this, [this](bool resultsView) {
        guarded(m_messages, [&] { resultsView ? m_resultsView->showResultsView() : m_resultsView->showDesignView(); });
    });
    connect(m_cropper, &SampleCropper::status, this, &MainWindow::setStatus);
    connect(m_boxFileJobs, &BoxFileJobs::cascadeColorsLoaded, m_catalogue, &CataloguePanel::showCurrentCascade);
    // The show-detections button shows image 3 while detections are shown and image 4 while
    // hidden, keeping its "imageIndex" in step.
    connect(m_detection, &DetectionView::detectionsShownChanged, this, [this](bool shown) {
        m_toolBar->setToolImage(m_detection->showDetectionsAction(), shown ? 3 : 4);
    });
    // Each run start resets the monitor with its stage count and false-alarm limit and shows its
    // dock again, even after the user closed it.
    connect(m_trainingPanel, &TrainingPanel::runStarted, this, [this](int stageCount, double maxFalseAlarmRate) {
        m_stageMonitor->startRun(stageCount, maxFalseAlarmRate);
        m_stageMonitor->parentWidget()->show();
    });
    connect(m_trainingPanel, &TrainingPanel::lineLogged, m_stageMonitor, &StageMonitor::readLogLine);
    connect(m_trainingPanel, &TrainingPanel::runEnded, this,
        [this](const RunOutcome &outcome) { m_stageMonitor->endRun(outcome.sentence()); });
    // The cascade list offers its commands on its context menu.
    m_catalogue->cascadeListView()->setContextMenuPolicy(Qt::ActionsContextMenu);
    m_catalogue->cascadeListView()->addAction(m_scorePanel->scoreAction());
    wireAnnotations();
}

void MainWindow::wireAnnotations()
{
    // The browser's leave check is the annotation boxes' confirmation, taking one callback for
    // leaving and one for staying.
    const auto confirmLeave = [this](const std::function<void()> &leave, const std::function<void()> &stay) {
        m_annotationBoxes->confirmLeave(leave, stay);
    };
    m_browser->setLeaveCheck(confirmLeave);
    const auto reloadBoxes = [this] { guarded(m_messages, [this] { m_annotationBoxes->refreshAnnotations(); }); };
    // imageOpened also drives showCaption, connected earlier in wireFeatures; Qt runs slots in
    // connection order, so the caption is set before the boxes reload.
    connect(m_browser, &ImageBrowser::imageOpened, this, reloadBoxes);
    connect(m_boxFileJobs, &BoxFileJobs::boxFilesRewritten, this, reloadBoxes);
    connect(m_annotationBoxes, &AnnotationBoxes::modifiedChanged, this, &MainWindow::showCaption);
    connect(m_catalogue, &CataloguePanel::cascadeColorChanged, m_annotationBoxes, &AnnotationBoxes::recolorAnnotations);
    connect(m_boxFileJobs, &BoxFileJobs::labelRenamed, m_annotationBoxes, &AnnotationBoxes::renameLabel);
    // Both view buttons go through switchView, which passes the change through the boxes'
    // confirmLeave first.
    connect(m_resultsView->designViewAction(), &QAction::triggered, this, [this] { switchView(true); });
    connect(m_resultsView->resultsViewAction(), &QAction::triggered, this, [this] { switchView(false); });
    connect(m_scoreFilter->filterButton(), &QPushButton::clicked, this,
        [this] { guarded(m_messages, [this] { m_resultsView->filterImageList(); }); });
    // The boxes learn the new mode before they reload, so the refresh uses it.
    connect(m_resultsView, &ResultsView::viewChanged, this, [this](bool designView) {
        m_annotationBoxes->setDesignView(designView);
        m_annotationBoxes->refreshAnnotations();
    });
    connect(m_resultsView, &ResultsView::thresholdChanged, m_annotationBoxes, &AnnotationBoxes::applyThreshold);
}

// Example: with the design view shown, a click on the results button checks it; if the boxes keep
// the view, the stay callback sets it to the opposite of the checked design button, so it is
// unchecked again.
void MainWindow::switchView(bool designView)
{
    QAction *clicked = designView ? m_resultsView->designViewAction() : m_resultsView->resultsViewAction();
    QAction *other = designView ? m_resultsView->resultsViewAction() : m_resultsView->designViewAction();
    guarded(m_messages, [&] {
        m_annotationBoxes->confirmLeave(
            [this, designView] { designView ? m_resultsView->showDesignView() : m_resultsView->showResultsView(); },
            // The click toggled its button; the view shown is the one the other button tells.
            [clicked, other] { clicked->setChecked(!other->isChecked()); });
    });
}

// With no current file the title is the caption alone; otherwise the caption, a space, the file
// name without its folder and "*" while the boxes are modified, as in caption + " photo.jpg*".
void MainWindow::showCaption()
{
    const QString current = m_browser->currentFile();
    const QString modified = m_annotationBoxes->isModified() ? QStringLiteral("*") : QString();
    setWindowTitle(current.isEmpty() ? m_caption : m_caption + u' ' + QFileInfo(current).fileName() + modified);
}

void MainWindow::startUp()
{
    m_browser->setPathText(m_exeFolder);
    m_catalogue->startUp();
}

void MainWindow::setStatus(const QString &text)
{
    m_statusLine->setStatus(text);
}

void MainWindow::setMarkerSize(int width, int height)
{
    m_selectionMarker->setMarkerSize(width, height);
}

// One cascade name feeds both the annotation panel's label text and the boxes' selected label.
void MainWindow::showCascadeLabel(const QString &name)
{
    m_annotationPanel->setLabelText(name);
    m_annotationBoxes->labelSelected(name);
}

// The rename and its done callback go to the box-file jobs unchanged.
void MainWindow::renameLabelInImageFiles(
    const QString &oldName, const QString &newName, const std::function<void(int)> &done)
{
    m_boxFileJobs->renameLabel(oldName, newName, done);
}

QStringList MainWindow::imageListEntries() const
{
    return m_browser->imageListEntries();
}

void MainWindow::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    m_settings->restoreOnce();
}

// When nothing needs settling, agreed runs inside settleBeforeClosing while asking is still true:
// the flag turns true, no second close starts, and this event goes on. When an answer comes later,
// this event is ignored; the answer sets the flag and, with asking now false, calls close(), whose
// closeEvent skips the settling. The shared flag outlives this call for that later answer.
void MainWindow::closeEvent(QCloseEvent *event)
{
    if (!m_closeAgreed) {
        // Answers given at once close the window now; answers given later close it again.
        const auto asking = std::make_shared<bool>(true);
        guarded(m_messages, [&] {
            settleBeforeClosing([this, asking] {
                m_closeAgreed = true;
                if (!*asking)
                    close();
            });
        });
        *asking = false;
        if (!m_closeAgreed) {
            event->ignore();
            return;
        }
    }
    // Cleared each time, so the next close settles afresh.
    m_closeAgreed = false;
    QMainWindow::closeEvent(event);
    // Settings are saved only when the base class leaves the close accepted.
    if (event->isAccepted())
        m_settings->saveOnce();
}

// The annotation boxes' confirmation comes first; only when it lets go is a running training
// questioned. Any answer but Yes leaves agreed uncalled, so the window stays open.
void MainWindow::settleBeforeClosing(const std::function<void()> &agreed)
{
    m_annotationBoxes->confirmLeave([this, agreed] {
        if (!m_trainingPanel->isRunning()) {
            agreed();
            return;
        }
        m_messages.ask(QStringLiteral("The cascade \"%1\" is being trained. Stop the training and close the window?")
                           .arg(m_trainingPanel->runningCascade()),
            {MessageButton::Yes, MessageButton::No}, [this, agreed](MessageButton answer) {
                if (answer != MessageButton::Yes)
                    return;
                // The training may have ended while the question was open.
                if (m_trainingPanel->isRunning())
                    m_trainingPanel->stopTraining();
                agreed();
            });
    });
}

// Keys with empty text, such as a modifier pressed alone, always go to the base class.
void MainWindow::keyPressEvent(QKeyEvent *event)
{
    // A character key closes the window only while the window itself holds the keyboard focus;
    // keys a control ignores, or keys arriving while nothing has the focus, leave it open.
    if (QApplication::focusWidget() == this && !event->text().isEmpty())
        close(); // the last window closing ends the program
    else
        QMainWindow::keyPressEvent(event);
}

} // namespace rastrel
