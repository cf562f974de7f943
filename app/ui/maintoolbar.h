#pragma once

#include <QIcon>
#include <QList>
#include <QToolBar>

class QAction;
class QToolButton;

namespace rastrel {

// The tool bar over the picture. It places the features' actions as buttons; each button takes
// its action's objectName and records the index of the image it shows in its "imageIndex"
// property.
class MainToolBar : public QToolBar
{
    Q_OBJECT

public:
    explicit MainToolBar(QWidget *parent = nullptr);

    const QList<QIcon> &images() const { return m_images; }
    // Places the action with the image of that index (-1: keeps the action's own icon or text).
    QToolButton *placeAction(QAction *action, int image);
    void setToolImage(QAction *action, int image);

private:
    QList<QIcon> m_images;
};

} // namespace rastrel
