#pragma once

#include <QAction>
#include <QKeySequence>
#include <QList>

namespace rastrel {

// A command of a feature: named (the tool button placed for it takes the same objectName), with
// its shortcuts, and a tool tip that ends with the first shortcut, "Remove the box (Del)".
QAction *makeToolAction(QObject *owner, const QString &name, const QString &hint,
    const QList<QKeySequence> &shortcuts = {}, bool checkable = false);

// Sets the hint and shortcuts of an action and renews its tool tip.
void setActionHint(QAction *action, const QString &hint, const QList<QKeySequence> &shortcuts);

} // namespace rastrel
