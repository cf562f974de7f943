#pragma once

#include <QIcon>
#include <QList>
#include <QToolBar>

class QToolButton;

namespace rastrel {

// The tool bar over the picture, its buttons in their designed order with separators between the
// groups. Each button records the index of the image it shows in its "imageIndex" property.
class MainToolBar : public QToolBar
{
    Q_OBJECT

public:
    explicit MainToolBar(QWidget *parent = nullptr);

    const QList<QIcon> &images() const { return m_images; }
    void setToolImage(QToolButton *button, int image);

    QToolButton *newCascadeButton;
    QToolButton *showDetectionsButton;
    QToolButton *positiveCropButton;
    QToolButton *negativeCropButton;
    QToolButton *markerCropButton;
    QToolButton *annotationModeButton;
    QToolButton *removeAnnotationButton;
    QToolButton *saveAnnotationsButton;
    QToolButton *exportListsButton;
    QToolButton *runTrainingButton;
    QToolButton *stopTrainingButton;
    QToolButton *clampBoxesButton;
    QToolButton *designViewButton;
    QToolButton *resultsViewButton;

private:
    QToolButton *addToolButton(const QString &name, int image, const QString &hint);

    QList<QIcon> m_images;
};

} // namespace rastrel
