#pragma once

#include "base/messages.h"

class QWidget;

namespace rastrel {

// The message boxes a user sees.
class MessageBoxes : public Messages
{
public:
    explicit MessageBoxes(QWidget *parent = nullptr);

    void setParent(QWidget *parent) { m_parent = parent; }

    void showMessage(const QString &text) override;
    MessageButton ask(const QString &text, const QList<MessageButton> &buttons) override;

private:
    QWidget *m_parent;
};

} // namespace rastrel
