#pragma once

#include "base/messages.h"

class QWidget;

namespace rastrel {

// The message boxes a user sees: modal to the window, answered through the event loop the window
// already runs.
class MessageBoxes : public Messages
{
public:
    explicit MessageBoxes(QWidget *parent = nullptr);

    void setParent(QWidget *parent) { m_parent = parent; }

    void showMessage(const QString &text) override;
    void ask(const QString &text, const QList<MessageButton> &buttons, Answered answered) override;

private:
    QWidget *m_parent;
};

} // namespace rastrel
