/*
 * Builds tool buttons from actions: placeAction adds each action and configures the button the bar
 * made for it, and setToolImage later swaps the action's icon while keeping that button's
 * "imageIndex" property in step.
 */
#include "app/ui/maintoolbar.h"

#include "base/ui/toolimages.h"

#include <QAction>
#include <QToolButton>

namespace rastrel {

MainToolBar::MainToolBar(QWidget *parent)
    : QToolBar(parent)
    , m_images(makeToolImages())
{
    setObjectName(QStringLiteral("ToolBar1"));
    setFixedHeight(29);
    setIconSize(QSize(16, 16));
}

QToolButton *MainToolBar::placeAction(QAction *action, int image)
{
    addAction(action);
    auto *button = qobject_cast<QToolButton *>(widgetForAction(action));
    button->setObjectName(action->objectName());
    button->setAutoRaise(true);
    // An index past the end of the image list gives an empty icon, because QList::value returns a
    // default value there.
    if (image >= 0)
        setToolImage(action, image);
    else
        button->setProperty("imageIndex", image);
    return button;
}

void MainToolBar::setToolImage(QAction *action, int image)
{
    action->setIcon(m_images.value(image));
    if (QWidget *button = widgetForAction(action))
        button->setProperty("imageIndex", image);
}

} // namespace rastrel
