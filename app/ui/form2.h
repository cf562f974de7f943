#pragma once

#include "app/messages.h"
#include "catalogue/catalogueview.h"

#include <QDateTime>
#include <QIcon>
#include <QList>
#include <QMainWindow>

#include <functional>
#include <memory>

class QFileDialog;
class QLabel;
class QLineEdit;
class QListView;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QSlider;
class QSplitter;
class QStatusBar;
class QStringListModel;
class QTableView;
class QTimer;
class QToolBar;
class QToolButton;
class QTreeView;

namespace rastrel {

class CascadeStore;
class CataloguePanel;
class Gauge;
class PictureView;
class TForm2;
class TfrmNewCascade;

// The image-loaded event: fired by OpenImage with the window and the full path of the image.
using TOnLoadImageEvent = std::function<void(TForm2 &sender, const QString &fileName)>;

// The main window. It owns the program's state for the life of the process and forwards each
// event to the feature that handles it.
class TForm2 : public QMainWindow, public CatalogueView
{
    Q_OBJECT

public:
    // exeFolder is the program's own folder: settings, tables and cascades live there.
    TForm2(const QString &exeFolder, Messages &messages, QWidget *parent = nullptr);
    ~TForm2() override;

    QString exeFolder() const { return m_exeFolder; }
    Messages &messages() override { return m_messages; }
    // The cascade catalogue: list, current properties, colours.
    CascadeStore &store() { return *m_store; }
    // The new-cascade dialog, created once after the window and reused.
    void setNewCascadeDialog(TfrmNewCascade *dialog) { m_newCascadeDialog = dialog; }

    TOnLoadImageEvent FOnLoadImageEvent;

    // Cascade catalogue.
    void ToolButton1Click();
    void SetMarkerSize(int width, int height) override;
    void showCascadeLabel(const QString &name) override;
    QString imageFolderText() const override;
    QStringList imageListEntries() const override;

    // Status line and log console.
    void SetStatus(const QString &text) override;
    void OutLn(const QString &line);
    void Log(const QString &text);
    void LogValue(const QString &text, qint64 value);
    void ResetGauge(Gauge *gauge, const QColor &colour, int maximum);
    void Timer1Timer();
    QDateTime FProcessStarted;

    // Image browsing.
    void LoadDefaults(const QString &fileName);
    void FillFileList(const QString &fileName);
    void OpenImage(const QString &fileName);
    void Button1Click();
    void ListBox1Click();
    void tbShowClick();

    // Decodes the image and fills the picture layers.
    void DetectInImage(const QString &fileName);
    QString defaultprefix;

    // Runs an event handler; an error that escapes it is shown in a message box.
    void guarded(const std::function<void()> &handler);

    QString statusPanelText(int panel) const;

    // Components, named as the window's design names them.
    QWidget *Panel4;
    QLineEdit *Edit1;
    QPushButton *Button1;
    QLineEdit *edtCurrentFilename;
    QSplitter *Splitter1;
    QSplitter *Splitter2;
    QSplitter *Splitter3;
    QSplitter *Splitter4;
    QListView *ListBox1;
    QWidget *Panel2;
    QToolBar *ToolBar1;
    QToolButton *ToolButton1;
    QToolButton *tbShow;
    QToolButton *tbAdd;
    QToolButton *tbDel;
    QToolButton *tbSaveCrop;
    QToolButton *tbAnnotation;
    QToolButton *tbRemoveAnnotation;
    QToolButton *tbSaveVirtualAnnotations;
    QToolButton *tbScanImagesForBBox;
    QToolButton *tbRunTraining;
    QToolButton *tbShrinkToDimensions;
    QToolButton *tbDesign;
    QToolButton *tbDetect;
    QWidget *ImageArea;
    PictureView *Image1;
    PictureView *Image2;
    PictureView *Image3;
    QWidget *Shape1;
    QWidget *Panel3;
    QWidget *Panel5;
    QSlider *trbDetectionPrecentage;
    QPushButton *btnFilter;
    QLabel *cxDBLabel2;
    QLabel *cxDBLabel3;
    QPlainTextEdit *DBMemo1;
    QScrollArea *ScrollBox1;
    QWidget *Panel1;
    QWidget *pnlAnnotation;
    QLabel *Label2;
    QLineEdit *edtAnnotation;
    QLabel *Label1;
    QTableView *cxGrid1;
    QLabel *Label3;
    QTreeView *cxGrid2;
    QPlainTextEdit *Memo1;
    QWidget *GridPanel1;
    Gauge *gSample;
    Gauge *gPos;
    Gauge *gNeg;
    Gauge *gTotal;
    QStatusBar *StatusBar1;
    QFileDialog *OpenDialog1;
    QTimer *Timer1;
    QList<QIcon> cxImageList1;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildLayout();
    QWidget *buildTopStrip();
    QWidget *buildCentre();
    QWidget *buildRightColumn();
    QWidget *buildGauges();
    QToolButton *addToolButton(const QString &name, int image, const QString &hint);
    // Shows image `image` of cxImageList1 and records its index in the "imageIndex" property.
    void setToolImage(QToolButton *button, int image);
    void placePictures();
    void FormCreate();
    void FormKeyPress(QKeyEvent *event);
    void selectFileListEntry(int index);

    const QString m_exeFolder;
    Messages &m_messages;
    std::unique_ptr<CascadeStore> m_store;
    CataloguePanel *m_catalogue = nullptr;
    TfrmNewCascade *m_newCascadeDialog = nullptr;
    QString FCAption;
    QStringListModel *m_fileList;
    QLabel *m_statusPanels[2];
    // Set while the program itself selects a list entry, which is not a click.
    bool m_selectingEntry = false;
};

} // namespace rastrel
