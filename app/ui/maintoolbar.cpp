#include "app/ui/maintoolbar.h"

#include "base/ui/toolimages.h"

#include <QStyle>
#include <QToolButton>

namespace rastrel {

MainToolBar::MainToolBar(QWidget *parent)
    : QToolBar(parent)
    , m_images(makeToolImages())
{
    setObjectName(QStringLiteral("ToolBar1"));
    setFixedHeight(29);
    setIconSize(QSize(16, 16));
    newCascadeButton = addToolButton(QStringLiteral("ToolButton1"), 2, QStringLiteral("Create a new Cascade"));
    addSeparator();
    showDetectionsButton = addToolButton(
        QStringLiteral("tbShow"), 3, QStringLiteral("Show/Hide all cascades detections, and annotations"));
    addSeparator();
    positiveCropButton = addToolButton(
        QStringLiteral("tbAdd"), 0, QStringLiteral("Add Positive Cropped Image on Right Mouse click"));
    negativeCropButton = addToolButton(
        QStringLiteral("tbDel"), 1, QStringLiteral("Add negitive Cropped Image on Right Mouse Click"));
    markerCropButton = addToolButton(
        QStringLiteral("tbSaveCrop"), 6, QStringLiteral("Mark Positive/negative in the NewMarker place"));
    addSeparator();
    annotationModeButton = addToolButton(QStringLiteral("tbAnnotation"), 7, QStringLiteral("Create Virtual Annotation"));
    removeAnnotationButton = addToolButton(
        QStringLiteral("tbRemoveAnnotation"), 10, QStringLiteral("Remove Selected Virtual Annotation"));
    saveAnnotationsButton = addToolButton(
        QStringLiteral("tbSaveVirtualAnnotations"), 9, QStringLiteral("Save Imae Virtual Annotations List"));
    exportListsButton = addToolButton(QStringLiteral("tbScanImagesForBBox"), 8,
        QStringLiteral("Scan all Images and Generate Virtual Annotation; train_img_file train_roi_file"));
    addSeparator();
    runTrainingButton = addToolButton(QStringLiteral("tbRunTraining"), 5, QStringLiteral("Run OpenCV training procedure"));
    // The stop button has no image in the list (index -1); it shows the style's stop sign.
    stopTrainingButton = addToolButton(QStringLiteral("tbStopTraining"), -1, QStringLiteral("Stop the running training"));
    stopTrainingButton->setIcon(style()->standardIcon(QStyle::SP_MediaStop));
    clampBoxesButton = addToolButton(QStringLiteral("tbShrinkToDimensions"), 6,
        QStringLiteral("Rescan all files, and recreate for each file it's .bboxes.tsv file"));
    addSeparator();
    designViewButton = addToolButton(QStringLiteral("tbDesign"), 11, QStringLiteral("Show .bboxes.tsv Annotations"));
    resultsViewButton = addToolButton(QStringLiteral("tbDetect"), 12, QStringLiteral("Show .bboxes.labelrois.tsv Annotations"));
    // Mode buttons keep a pressed state; the others are plain buttons.
    for (QToolButton *mode :
        {positiveCropButton, negativeCropButton, annotationModeButton, designViewButton, resultsViewButton})
        mode->setCheckable(true);
    markerCropButton->setEnabled(false);
    annotationModeButton->setChecked(true);
    removeAnnotationButton->setEnabled(false);
    designViewButton->setChecked(true);
}

QToolButton *MainToolBar::addToolButton(const QString &name, int image, const QString &hint)
{
    auto *button = new QToolButton(this);
    button->setObjectName(name);
    setToolImage(button, image);
    button->setToolTip(hint);
    button->setAutoRaise(true);
    addWidget(button);
    return button;
}

void MainToolBar::setToolImage(QToolButton *button, int image)
{
    button->setIcon(m_images.value(image));
    button->setProperty("imageIndex", image);
}

} // namespace rastrel
