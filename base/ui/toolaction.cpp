#include "base/ui/toolaction.h"

namespace rastrel {

QAction *makeToolAction(QObject *owner, const QString &name, const QString &hint,
    const QList<QKeySequence> &shortcuts, bool checkable)
{
    auto *action = new QAction(owner);
    action->setObjectName(name);
    action->setCheckable(checkable);
    setActionHint(action, hint, shortcuts);
    return action;
}

void setActionHint(QAction *action, const QString &hint, const QList<QKeySequence> &shortcuts)
{
    action->setText(hint);
    action->setShortcuts(shortcuts);
    // The window's actions work wherever the focus is in it; a line edit still takes the keys it
    // types, because it claims them before shortcuts are matched.
    action->setShortcutContext(Qt::WindowShortcut);
    action->setToolTip(shortcuts.isEmpty()
            ? hint
            : hint + QStringLiteral(" (") + shortcuts.first().toString(QKeySequence::NativeText) + u')');
}

} // namespace rastrel
