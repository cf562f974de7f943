#pragma once

#include "catalogue/catalogueview.h"

#include <QMainWindow>

#include <functional>
#include <memory>

class QSplitter;

namespace rastrel {

class AnnotationBoxes;
class AnnotationPanel;
class BoxFileJobs;
class FileJobRunner;
class CataloguePanel;
class DetectionCrops;
class DetectionView;
class ImageBrowser;
class LogConsole;
class MainToolBar;
class NewCascadeDialog;
class PictureCanvas;
class SampleCropper;
class ScorePanel;
class ResultsView;
class ScoreFilterBar;
class SelectionMarker;
class StageMonitor;
class StatusLine;
class WindowSettings;
class TrainingPanel;

// The main window: lays out the features' widgets and wires them to each other. The features
// hold the behaviour.
class MainWindow : public QMainWindow, public CatalogueView
{
    Q_OBJECT

public:
    // dataFolder holds the settings, tables, training files and cascades: the program's own
    // folder in a portable layout, the per-user data folder in an installed one.
    MainWindow(const QString &dataFolder, Messages &messages, QWidget *parent = nullptr);
    ~MainWindow() override;

    QString exeFolder() const { return m_exeFolder; }
    // The new-cascade dialog, created once after the window and reused.
    void setNewCascadeDialog(NewCascadeDialog *dialog);

    ImageBrowser &browser() { return *m_browser; }
    CataloguePanel &catalogue() { return *m_catalogue; }
    PictureCanvas &canvas() { return *m_canvas; }
    DetectionView &detection() { return *m_detection; }
    LogConsole &logConsole() { return *m_logConsole; }
    StatusLine &statusLine() { return *m_statusLine; }
    MainToolBar &toolBar() { return *m_toolBar; }
    TrainingPanel &training() { return *m_trainingPanel; }
    AnnotationBoxes &annotationBoxes() { return *m_annotationBoxes; }
    BoxFileJobs &boxFileJobs() { return *m_boxFileJobs; }
    // Jobs over the listed images' files, on a worker behind a progress dialog.
    FileJobRunner &fileJobs() { return *m_fileJobs; }
    SelectionMarker &selectionMarker() { return *m_selectionMarker; }
    QStringList imageListEntries() const;
    SampleCropper &cropper() { return *m_cropper; }

    // What the catalogue needs from the window.
    Messages &messages() override { return m_messages; }
    void setStatus(const QString &text) override;
    void setMarkerSize(int width, int height) override;
    void showCascadeLabel(const QString &name) override;
    void renameLabelInImageFiles(
        const QString &oldName, const QString &newName, const std::function<void(int)> &done) override;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    // Settles unsaved box edits and a running training, then calls `agreed` (at once or once the
    // user has answered) when the window may close.
    void settleBeforeClosing(const std::function<void()> &agreed);
    void buildLayout();
    void placeActions();
    QWidget *buildCentre();
    QWidget *buildRightColumn();
    void wireFeatures();
    void wireAnnotations();
    void startUp();
    void showCaption();
    // A view button was clicked: the other view's boxes replace the shown ones, unless the user
    // keeps unsaved edits.
    void switchView(bool designView);

    const QString m_exeFolder;
    Messages &m_messages;
    const QString m_caption;
    StatusLine *m_statusLine;
    ImageBrowser *m_browser;
    CataloguePanel *m_catalogue;
    LogConsole *m_logConsole;
    MainToolBar *m_toolBar;
    PictureCanvas *m_canvas;
    ScoreFilterBar *m_scoreFilter;
    AnnotationPanel *m_annotationPanel;
    DetectionView *m_detection;
    std::unique_ptr<DetectionCrops> m_detectionCrops;
    SampleCropper *m_cropper;
    TrainingPanel *m_trainingPanel;
    AnnotationBoxes *m_annotationBoxes;
    SelectionMarker *m_selectionMarker;
    FileJobRunner *m_fileJobs;
    BoxFileJobs *m_boxFileJobs;
    ResultsView *m_resultsView;
    ScorePanel *m_scorePanel;
    StageMonitor *m_stageMonitor;
    WindowSettings *m_settings;
    bool m_closeAgreed = false; // the questions before closing are answered: the next close goes through
};

} // namespace rastrel
