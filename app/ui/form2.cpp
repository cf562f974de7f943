/*
 * Builds the main window by hand. Above sit a path box and a load button. Below come the .jpg file
 * list, a centre with a tool bar, stacked picture views, the marker and details, and a right
 * column with the annotation label and cascade grids. At the bottom are a log console, four
 * progress gauges and a two-panel status bar. Loading runs from the path box through LoadDefaults,
 * FillFileList and the list's selection to OpenImage, which hands the file to the
 * FOnLoadImageEvent callback. OutLn appends log lines and moves the gauges from them. Handlers run
 * inside guarded, which shows any std::exception through the messages object.
 */
#include "app/ui/form2.h"

#include "app/error.h"
#include "app/ui/toolimages.h"
#include "browse/filelist.h"
#include "browse/ui/pictureview.h"
#include "catalogue/cascadestore.h"
#include "catalogue/ui/cataloguepanel.h"
#include "detect/picture.h"
#include "training/progress.h"
#include "training/ui/gauge.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QSplitter>
#include <QStatusBar>
#include <QStringListModel>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace rastrel {

namespace {

// FormCreate keeps this as FCAption, the part of the title before the open file's name.
const QString kDesignedCaption = QStringLiteral("rastrel@example.org - Rastrel v0.0.0.11b - Images Tagging Taglune : ");
const QColor kSkyBlue(0xA6, 0xCA, 0xF0);
// This is the gap on each side between the image area and the picture views: a 400 x 300 area
// gives views at (3, 3), 394 x 294.
constexpr int kPictureMargin = 3;

QLabel *titleLabel(const QString &name, const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setAlignment(Qt::AlignCenter);
    label->setFixedHeight(29);
    // Without auto fill, the palette's Window colour is not painted behind the text.
    label->setAutoFillBackground(true);
    QPalette palette = label->palette();
    palette.setColor(QPalette::Window, kSkyBlue);
    palette.setColor(QPalette::WindowText, Qt::black);
    label->setPalette(palette);
    return label;
}

QSplitter *splitter(const QString &name, Qt::Orientation orientation, int handleWidth, QWidget *parent)
{
    auto *result = new QSplitter(orientation, parent);
    result->setObjectName(name);
    result->setHandleWidth(handleWidth);
    // No pane can be dragged shut.
    result->setChildrenCollapsible(false);
    return result;
}

} // namespace

TForm2::TForm2(const QString &exeFolder, Messages &messages, QWidget *parent)
    : QMainWindow(parent)
    , m_exeFolder(exeFolder.endsWith(u'/') ? exeFolder : exeFolder + u'/')
    , m_messages(messages)
{
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(kDesignedCaption);
    QFont designed(QStringLiteral("Tahoma"));
    designed.setPointSize(8);
    setFont(designed);
    // The images must exist before buildLayout, since the tool buttons and the filter button take
    // their icons from them.
    cxImageList1 = makeToolImages();
    buildLayout();
    resize(729, 637);
    // The store and panel are made after the layout. FormCreate runs guarded, so a start-up
    // failure is shown and the window is still built.
    m_store = std::make_unique<CascadeStore>(m_exeFolder, *this);
    m_catalogue = new CataloguePanel(*this, *m_store);
    guarded([this] { FormCreate(); });
}

TForm2::~TForm2()
{
    // The panel follows the store's tables; it goes before they do.
    delete m_catalogue;
}

void TForm2::buildLayout()
{
    auto *client = new QWidget(this);
    auto *clientLayout = new QVBoxLayout(client);
    clientLayout->setContentsMargins(0, 0, 0, 0);
    clientLayout->setSpacing(0);
    setCentralWidget(client);

    clientLayout->addWidget(buildTopStrip());

    // Splitter3 stacks the browsing area over the log. Splitter1 puts the file list beside
    // Splitter2, which holds the centre and the right column.
    Splitter3 = splitter(QStringLiteral("Splitter3"), Qt::Vertical, 8, client);
    Splitter1 = splitter(QStringLiteral("Splitter1"), Qt::Horizontal, 7, Splitter3);
    ListBox1 = new QListView(Splitter1);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    ListBox1->setToolTip(QStringLiteral("List of .jpg files to view (Pick on the upper editbox a directory)"));
    ListBox1->setUniformItemSizes(true);
    ListBox1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListBox1->setSelectionMode(QAbstractItemView::SingleSelection);
    m_fileList = new QStringListModel(this);
    ListBox1->setModel(m_fileList);
    // The list's click: any change of the selected entry, by pointer or keyboard.
    connect(ListBox1->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        // m_selectingEntry is set while the code itself fills or selects the list, so only a
        // user's change opens an image.
        if (!m_selectingEntry)
            guarded([this] { ListBox1Click(); });
    });

    Splitter2 = splitter(QStringLiteral("Splitter2"), Qt::Horizontal, 7, Splitter1);
    Splitter2->addWidget(buildCentre());
    Splitter2->addWidget(buildRightColumn());
    // Extra width goes to the centre; the right column, like the file list below, keeps its size.
    Splitter2->setStretchFactor(0, 1);
    Splitter2->setStretchFactor(1, 0);
    Splitter1->addWidget(ListBox1);
    Splitter1->addWidget(Splitter2);
    Splitter1->setStretchFactor(0, 0);
    Splitter1->setStretchFactor(1, 1);
    Splitter1->setSizes({121, 600});
    Splitter2->setSizes({372, 222});

    Memo1 = new QPlainTextEdit(Splitter3);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo1->setPlainText(QStringLiteral("<< Log console window >>"));
    Splitter3->addWidget(Splitter1);
    Splitter3->addWidget(Memo1);
    Splitter3->setStretchFactor(0, 1);
    Splitter3->setStretchFactor(1, 0);
    Splitter3->setSizes({440, 103});
    clientLayout->addWidget(Splitter3, 1);

    clientLayout->addWidget(buildGauges());

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);
    StatusBar1->setFixedHeight(19);
    // Panel 0 shows the elapsed time from Timer1Timer and keeps its width. Panel 1, with stretch
    // 1, shows SetStatus's text.
    const int panelWidths[2] = {60, 50};
    for (int panel = 0; panel < 2; ++panel) {
        m_statusPanels[panel] = new QLabel(StatusBar1);
        m_statusPanels[panel]->setObjectName(QStringLiteral("StatusPanel%1").arg(panel));
        m_statusPanels[panel]->setMinimumWidth(panelWidths[panel]);
        StatusBar1->addWidget(m_statusPanels[panel], panel);
    }
    setStatusBar(StatusBar1);

    // A hidden copy of the shown picture, kept to erase highlights.
    Image2 = new PictureView(QStringLiteral("Image2"), this);
    Image2->hide();

    OpenDialog1 = new QFileDialog(this, QStringLiteral("Select jpeg file to load, or a directory"));
    OpenDialog1->setObjectName(QStringLiteral("OpenDialog1"));
    OpenDialog1->setNameFilter(QStringLiteral("jpeg (*.jpg *.jpeg)"));
    OpenDialog1->setDefaultSuffix(QStringLiteral("jpg"));
    // Only existing files can be picked; the folder is taken from the chosen file's path.
    OpenDialog1->setFileMode(QFileDialog::ExistingFile);
    OpenDialog1->setAcceptMode(QFileDialog::AcceptOpen);
    OpenDialog1->setOption(QFileDialog::DontUseNativeDialog);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    // Each tick rewrites the elapsed time since FProcessStarted.
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, [this] { guarded([this] { Timer1Timer(); }); });
}

QWidget *TForm2::buildTopStrip()
{
    Panel4 = new QWidget(this);
    Panel4->setObjectName(QStringLiteral("Panel4"));
    Panel4->setFixedHeight(29);
    // The path box stretches, while the load button keeps its 123 pixels.
    auto *layout = new QHBoxLayout(Panel4);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);
    Edit1 = new QLineEdit(Panel4);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setToolTip(QStringLiteral(
        "Enter Directory or .jpg file to load -- when done writing press ENTER to load the Directory/file"));
    // The filter catches Enter in this box to load what was typed.
    Edit1->installEventFilter(this);
    edtCurrentFilename = new QLineEdit(Panel4);
    edtCurrentFilename->setObjectName(QStringLiteral("edtCurrentFilename"));
    // This box is never shown; OpenImage keeps the full path of the last opened image in it.
    edtCurrentFilename->hide();
    Button1 = new QPushButton(QStringLiteral("Load File/Directory"), Panel4);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setFixedWidth(123);
    // This is not guarded because Button1Click catches its own errors and writes them to the log
    // console.
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    layout->addWidget(Edit1, 1);
    layout->addWidget(Button1);
    return Panel4;
}

QToolButton *TForm2::addToolButton(const QString &name, int image, const QString &hint)
{
    auto *button = new QToolButton(ToolBar1);
    button->setObjectName(name);
    setToolImage(button, image);
    button->setToolTip(hint);
    button->setAutoRaise(true);
    ToolBar1->addWidget(button);
    return button;
}

QWidget *TForm2::buildCentre()
{
    Panel2 = new QWidget(this);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    auto *layout = new QVBoxLayout(Panel2);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    ToolBar1 = new QToolBar(Panel2);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setFixedHeight(29);
    ToolBar1->setIconSize(QSize(16, 16));
    ToolButton1 = addToolButton(QStringLiteral("ToolButton1"), 2, QStringLiteral("Create a new Cascade"));
    connect(ToolButton1, &QToolButton::clicked, this, [this] { guarded([this] { ToolButton1Click(); }); });
    ToolBar1->addSeparator();
    // Its icon is 3 while the detection picture shows and 4 while the untouched one does.
    tbShow = addToolButton(QStringLiteral("tbShow"), 3, QStringLiteral("Show/Hide all cascades detections, and annotations"));
    connect(tbShow, &QToolButton::clicked, this, [this] { guarded([this] { tbShowClick(); }); });
    ToolBar1->addSeparator();
    tbAdd = addToolButton(QStringLiteral("tbAdd"), 0, QStringLiteral("Add Positive Cropped Image on Right Mouse click"));
    tbDel = addToolButton(QStringLiteral("tbDel"), 1, QStringLiteral("Add negitive Cropped Image on Right Mouse Click"));
    tbSaveCrop = addToolButton(QStringLiteral("tbSaveCrop"), 6, QStringLiteral("Mark Positive/negative in the NewMarker place"));
    ToolBar1->addSeparator();
    tbAnnotation = addToolButton(QStringLiteral("tbAnnotation"), 7, QStringLiteral("Create Virtual Annotation"));
    tbRemoveAnnotation = addToolButton(QStringLiteral("tbRemoveAnnotation"), 10, QStringLiteral("Remove Selected Virtual Annotation"));
    tbSaveVirtualAnnotations = addToolButton(QStringLiteral("tbSaveVirtualAnnotations"), 9, QStringLiteral("Save Imae Virtual Annotations List"));
    tbScanImagesForBBox = addToolButton(QStringLiteral("tbScanImagesForBBox"), 8,
        QStringLiteral("Scan all Images and Generate Virtual Annotation; train_img_file train_roi_file"));
    ToolBar1->addSeparator();
    tbRunTraining = addToolButton(QStringLiteral("tbRunTraining"), 5, QStringLiteral("Run OpenCV training procedure"));
    tbShrinkToDimensions = addToolButton(QStringLiteral("tbShrinkToDimensions"), 6,
        QStringLiteral("Rescan all files, and recreate for each file it's .bboxes.tsv file"));
    ToolBar1->addSeparator();
    tbDesign = addToolButton(QStringLiteral("tbDesign"), 11, QStringLiteral("Show .bboxes.tsv Annotations"));
    tbDetect = addToolButton(QStringLiteral("tbDetect"), 12, QStringLiteral("Show .bboxes.labelrois.tsv Annotations"));
    // Mode buttons keep a pressed state; the others are plain buttons.
    for (QToolButton *mode : {tbAdd, tbDel, tbAnnotation, tbDesign, tbDetect})
        mode->setCheckable(true);
    // Start states: no marker crop until a crop mode is chosen, annotation mode and the
    // .bboxes.tsv view on, and nothing to remove.
    tbSaveCrop->setEnabled(false);
    tbAnnotation->setChecked(true);
    tbRemoveAnnotation->setEnabled(false);
    tbDesign->setChecked(true);
    layout->addWidget(ToolBar1);

    Splitter4 = splitter(QStringLiteral("Splitter4"), Qt::Vertical, 10, Panel2);
    ImageArea = new QWidget(Splitter4);
    ImageArea->setObjectName(QStringLiteral("ImageArea"));
    // Resize events of the image area place the picture views, through eventFilter.
    ImageArea->installEventFilter(this);
    // Stacking, bottom to top: the picture, the selection marker, the untouched picture.
    Image1 = new PictureView(QStringLiteral("Image1"), ImageArea);
    Shape1 = new QWidget(ImageArea);
    Shape1->setObjectName(QStringLiteral("Shape1"));
    Shape1->setStyleSheet(QStringLiteral("#Shape1 { border: 1px dashed #ff0000; background: transparent; }"));
    Shape1->setAttribute(Qt::WA_StyledBackground);
    // The marker starts at (25, 31), which is 60 less the tool bar's fixed 29, as SetMarkerSize
    // computes.
    Shape1->setGeometry(25, 60 - 29, 65, 65);
    Image3 = new PictureView(QStringLiteral("Image3"), ImageArea);
    // Image3 stays hidden until tbShowClick swaps it with Image1.
    Image3->hide();

    Panel3 = new QWidget(Splitter4);
    Panel3->setObjectName(QStringLiteral("Panel3"));
    auto *details = new QVBoxLayout(Panel3);
    details->setContentsMargins(2, 2, 2, 2);
    details->setSpacing(2);
    Panel5 = new QWidget(Panel3);
    Panel5->setObjectName(QStringLiteral("Panel5"));
    auto *scoreRow = new QHBoxLayout(Panel5);
    scoreRow->setContentsMargins(0, 0, 0, 0);
    // The slider runs from 0 to 100 with a tick every 10; its row stays hidden.
    trbDetectionPrecentage = new QSlider(Qt::Horizontal, Panel5);
    trbDetectionPrecentage->setObjectName(QStringLiteral("trbDetectionPrecentage"));
    trbDetectionPrecentage->setRange(0, 100);
    trbDetectionPrecentage->setTickPosition(QSlider::TicksBelow);
    trbDetectionPrecentage->setTickInterval(10);
    btnFilter = new QPushButton(cxImageList1.value(13), QStringLiteral("Filter"), Panel5);
    btnFilter->setObjectName(QStringLiteral("btnFilter"));
    btnFilter->setToolTip(QStringLiteral("Filter files list by the indicated prediction percentage and above"));
    scoreRow->addWidget(trbDetectionPrecentage, 1);
    scoreRow->addWidget(btnFilter);
    Panel5->hide();
    details->addWidget(Panel5);
    cxDBLabel2 = new QLabel(Panel3);
    cxDBLabel2->setObjectName(QStringLiteral("cxDBLabel2"));
    QFont bold = cxDBLabel2->font();
    bold.setBold(true);
    cxDBLabel2->setFont(bold);
    cxDBLabel3 = new QLabel(Panel3);
    cxDBLabel3->setObjectName(QStringLiteral("cxDBLabel3"));
    DBMemo1 = new QPlainTextEdit(Panel3);
    DBMemo1->setObjectName(QStringLiteral("DBMemo1"));
    DBMemo1->setReadOnly(true);
    details->addWidget(cxDBLabel2);
    details->addWidget(cxDBLabel3);
    details->addWidget(DBMemo1, 1);

    Splitter4->addWidget(ImageArea);
    Splitter4->addWidget(Panel3);
    Splitter4->setStretchFactor(0, 1);
    Splitter4->setStretchFactor(1, 0);
    Splitter4->setSizes({300, 136});
    layout->addWidget(Splitter4, 1);
    return Panel2;
}

QWidget *TForm2::buildRightColumn()
{
    ScrollBox1 = new QScrollArea(this);
    ScrollBox1->setObjectName(QStringLiteral("ScrollBox1"));
    ScrollBox1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ScrollBox1->setWidgetResizable(true);
    ScrollBox1->setFrameShape(QFrame::NoFrame);
    // Panel1 gets no parent here because setWidget below makes the scroll area its owner.
    Panel1 = new QWidget;
    Panel1->setObjectName(QStringLiteral("Panel1"));
    auto *layout = new QVBoxLayout(Panel1);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    pnlAnnotation = new QWidget(Panel1);
    pnlAnnotation->setObjectName(QStringLiteral("pnlAnnotation"));
    pnlAnnotation->setFixedHeight(57);
    auto *annotation = new QVBoxLayout(pnlAnnotation);
    annotation->setContentsMargins(0, 0, 0, 2);
    annotation->setSpacing(2);
    Label2 = titleLabel(QStringLiteral("Label2"), QStringLiteral("Virtual Annotation Property"), pnlAnnotation);
    // The box starts with a placeholder label, which showCascadeLabel replaces with the cascade's
    // name.
    edtAnnotation = new QLineEdit(QStringLiteral("AnnotationLabel"), pnlAnnotation);
    edtAnnotation->setObjectName(QStringLiteral("edtAnnotation"));
    annotation->addWidget(Label2);
    annotation->addWidget(edtAnnotation);
    layout->addWidget(pnlAnnotation);

    Label1 = titleLabel(QStringLiteral("Label1"), QStringLiteral("Cascade List"), Panel1);
    layout->addWidget(Label1);
    cxGrid1 = new QTableView(Panel1);
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    cxGrid1->setFixedHeight(150);
    // The grid selects one whole row at a time, is read-only and uses rows 20 pixels high.
    cxGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    cxGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    cxGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    cxGrid1->horizontalHeader()->setStretchLastSection(true);
    cxGrid1->verticalHeader()->hide();
    cxGrid1->verticalHeader()->setDefaultSectionSize(20);
    layout->addWidget(cxGrid1);

    Label3 = titleLabel(QStringLiteral("Label3"), QStringLiteral("Cascade properties"), Panel1);
    layout->addWidget(Label3);
    cxGrid2 = new QTreeView(Panel1);
    cxGrid2->setObjectName(QStringLiteral("cxGrid2"));
    cxGrid2->setMinimumHeight(120);
    cxGrid2->setAlternatingRowColors(true);
    // The tree takes whatever height the label, grid and titles leave.
    layout->addWidget(cxGrid2, 1);

    ScrollBox1->setWidget(Panel1);
    return ScrollBox1;
}

QWidget *TForm2::buildGauges()
{
    GridPanel1 = new QWidget(this);
    GridPanel1->setObjectName(QStringLiteral("GridPanel1"));
    GridPanel1->setFixedHeight(31);
    auto *layout = new QGridLayout(GridPanel1);
    layout->setContentsMargins(2, 3, 2, 3);
    layout->setSpacing(4);
    gSample = new Gauge(QStringLiteral("gSample"), QStringLiteral("Samples creation Progress"), GridPanel1);
    gPos = new Gauge(QStringLiteral("gPos"), QStringLiteral("Positive images progress"), GridPanel1);
    gNeg = new Gauge(QStringLiteral("gNeg"), QStringLiteral("Negative image progress"), GridPanel1);
    gTotal = new Gauge(QStringLiteral("gTotal"), QStringLiteral("Training stages progress..."), GridPanel1);
    int column = 0;
    // Four equal columns, one gauge each.
    for (Gauge *gauge : {gSample, gPos, gNeg, gTotal}) {
        layout->addWidget(gauge, 0, column);
        layout->setColumnStretch(column++, 1);
    }
    return GridPanel1;
}

void TForm2::setToolImage(QToolButton *button, int image)
{
    // An index past the image list gives an empty icon.
    button->setIcon(cxImageList1.value(image));
    button->setProperty("imageIndex", image);
}

void TForm2::placePictures()
{
    // Image2 is hidden and never placed; only the two shown views follow the area.
    const QRect inner = ImageArea->rect().adjusted(kPictureMargin, kPictureMargin, -kPictureMargin, -kPictureMargin);
    Image1->setGeometry(inner);
    Image3->setGeometry(inner);
}

bool TForm2::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ImageArea && event->type() == QEvent::Resize)
        placePictures();
    if (watched == Edit1 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Enter loads with no file name, so a folder opens its first entry. The key is consumed
        // and never reaches the box.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            guarded([this] { LoadDefaults(QString()); });
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void TForm2::FormCreate()
{
    // The caption is saved once, so each opened image's name replaces the previous one in the
    // title instead of adding to it.
    FCAption = windowTitle();
    Edit1->setText(m_exeFolder);
    m_store->startUp();
    m_store->LoadCascadeColors();
    m_catalogue->showCurrentCascade();
}

// Cascade catalogue

void TForm2::ToolButton1Click()
{
    // Does nothing until setNewCascadeDialog has given a dialog.
    if (m_newCascadeDialog)
        m_catalogue->ToolButton1Click(*m_newCascadeDialog);
}

void TForm2::SetMarkerSize(int width, int height)
{
    // The marker's start is given in the centre panel, whose image area begins below the tool bar.
    Shape1->setGeometry(25, 60 - ToolBar1->height(), width, height);
}

void TForm2::showCascadeLabel(const QString &name)
{
    edtAnnotation->setText(name);
}

QString TForm2::imageFolderText() const
{
    return Edit1->text();
}

void TForm2::keyPressEvent(QKeyEvent *event)
{
    FormKeyPress(event);
}

void TForm2::FormKeyPress(QKeyEvent *event)
{
    // Only keys that reach the window itself count: none of its controls has the focus.
    QWidget *focus = QApplication::focusWidget();
    const bool controlHasFocus = focus && focus != this && isAncestorOf(focus);
    // When nothing inside the window has the focus, any key with text, such as "q", closes the
    // window. Keys without text, such as arrows, go on to the base class.
    if (!controlHasFocus && !event->text().isEmpty())
        close(); // the last window closing ends the program
    else
        QMainWindow::keyPressEvent(event);
}

void TForm2::guarded(const std::function<void()> &handler)
{
    // Only std::exception is caught; its text goes to the messages object.
    try {
        handler();
    } catch (const std::exception &error) {
        m_messages.showMessage(errorText(error));
    }
}

// Status line and log console

void TForm2::SetStatus(const QString &text)
{
    m_statusPanels[1]->setText(text);
    // Events are processed so the text is painted even during long work on this thread.
    QCoreApplication::processEvents();
}

QString TForm2::statusPanelText(int panel) const
{
    return m_statusPanels[panel]->text();
}

void TForm2::OutLn(const QString &line)
{
    Memo1->appendPlainText(line);
    // readProgressLine picks gauge values, an optional stage text and an optional error out of the
    // line.
    const ProgressReading reading = readProgressLine(line);
    // One line can move several gauges, but a stage text changes the status line only together
    // with a Total update.
    for (const GaugeUpdate &update : reading.updates) {
        switch (update.gauge) {
        case GaugeId::Sample:
            gSample->setProgress(update.value);
            break;
        case GaugeId::Pos:
            gPos->setProgress(update.value);
            break;
        case GaugeId::Neg:
            gNeg->setProgress(update.value);
            break;
        case GaugeId::Total:
            gTotal->setProgress(update.value);
            if (reading.stageText)
                SetStatus(stageStatusText(QDateTime::currentDateTime(), *reading.stageText, gTotal->gaugeMaximum()));
            break;
        }
    }
    // The error is thrown after the line is in the console and the gauges are set, and the final
    // processing of events is skipped.
    if (reading.error)
        throw Error(*reading.error);
    QCoreApplication::processEvents();
}

void TForm2::Log(const QString &text)
{
    OutLn(QStringLiteral("Log: ") + text);
}

void TForm2::LogValue(const QString &text, qint64 value)
{
    // No separator is added: the text "count " and the value 5 give "count 5".
    OutLn(text + QString::number(value));
}

void TForm2::ResetGauge(Gauge *gauge, const QColor &colour, int maximum)
{
    // A maximum of -1 keeps the gauge's current maximum; the bar always restarts at 0.
    if (maximum != -1)
        gauge->setGaugeMaximum(maximum);
    gauge->setProgress(0);
    gauge->setBarColor(colour);
}

void TForm2::Timer1Timer()
{
    m_statusPanels[0]->setText(elapsedText(FProcessStarted.msecsTo(QDateTime::currentDateTime())));
}

// Image browsing

void TForm2::Button1Click()
{
    const QString typed = Edit1->text();
    const QFileInfo typedFile(typed);
    // The dialog preselects the typed path only when it is a file. It opens in the typed folder
    // when that exists, and otherwise in the program's folder.
    OpenDialog1->selectFile(typedFile.isFile() ? typed : QString());
    const QString typedFolder = folderPart(typed);
    OpenDialog1->setDirectory(!typedFolder.isEmpty() && QFileInfo(typedFolder).isDir() ? typedFolder : m_exeFolder);
    try {
        if (OpenDialog1->exec() != QDialog::Accepted || OpenDialog1->selectedFiles().isEmpty())
            return;
        const QString chosen = OpenDialog1->selectedFiles().constFirst();
        // The path box gets the chosen file's folder, so LoadDefaults lists that folder and
        // selects the file in it.
        Edit1->setText(folderPart(chosen));
        LoadDefaults(chosen);
    } catch (const std::exception &error) {
        // Errors go to the log console, not to a message box.
        OutLn(QStringLiteral("Error: ") + errorText(error));
    }
}

void TForm2::LoadDefaults(const QString &fileName)
{
    // The path box's text decides what happens: a file opens at once, a folder is listed, and
    // anything else does nothing. fileName only picks the entry within a folder.
    const QFileInfo named(Edit1->text());
    if (named.isFile())
        OpenImage(Edit1->text());
    else if (named.isDir())
        FillFileList(fileName);
}

void TForm2::FillFileList(const QString &fileName)
{
    const QString folder = Edit1->text();
    // The guard keeps any selection change from the new list from opening an image.
    m_selectingEntry = true;
    m_fileList->setStringList(listJpegFiles(folder));
    m_selectingEntry = false;
    const QStringList entries = m_fileList->stringList();
    // With no file named, entry 0 opens without being selected. A named file missing from the list
    // gives a negative index, and nothing opens, as with an empty folder.
    int chosen = 0;
    if (!fileName.isEmpty() && QFileInfo(fileName).isFile()) {
        chosen = indexOfFileName(entries, QFileInfo(fileName).fileName());
        if (chosen >= 0)
            selectFileListEntry(chosen);
    }
    if (chosen >= 0 && chosen < entries.size())
        OpenImage(pathInFolder(folder, entries[chosen]));
}

void TForm2::selectFileListEntry(int index)
{
    // The caller opens the image; the guard keeps this selection from opening it a second time.
    m_selectingEntry = true;
    const QModelIndex entry = m_fileList->index(index);
    ListBox1->selectionModel()->setCurrentIndex(entry, QItemSelectionModel::ClearAndSelect);
    ListBox1->scrollTo(entry);
    m_selectingEntry = false;
}

QStringList TForm2::imageListEntries() const
{
    return m_fileList->stringList();
}

void TForm2::ListBox1Click()
{
    const QModelIndexList selected = ListBox1->selectionModel()->selectedIndexes();
    // An empty selection, or a row beyond the list, opens nothing.
    if (selected.isEmpty() || selected.first().row() >= m_fileList->rowCount())
        return;
    OpenImage(pathInFolder(Edit1->text(), selected.first().data().toString()));
}

void TForm2::OpenImage(const QString &fileName)
{
    // Without an existing file or a callback nothing changes, the title included.
    if (!QFileInfo(fileName).isFile() || !FOnLoadImageEvent)
        return;
    FOnLoadImageEvent(*this, fileName);
    setWindowTitle(FCAption + u' ' + QFileInfo(fileName).fileName());
    edtCurrentFilename->setText(fileName);
}

void TForm2::tbShowClick()
{
    // The two views swap: while Image1 shows, a click hides it and shows the untouched Image3, and
    // the next click swaps them back.
    const bool showingDetections = !Image1->isHidden();
    Image1->setHidden(showingDetections);
    Image3->setHidden(!showingDetections);
    setToolImage(tbShow, showingDetections ? 4 : 3);
}

void TForm2::DetectInImage(const QString &fileName)
{
    const QImage picture = loadPicture(fileName);
    // The prefix is the name without its last suffix, plus a dash: "/p/cat.01.jpg" gives
    // "cat.01-".
    defaultprefix = QFileInfo(fileName).completeBaseName() + u'-';
    Image3->setPicture(picture);
    Image1->setPicture(picture);
    Image2->setPicture(picture);
}

} // namespace rastrel
