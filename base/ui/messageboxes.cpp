#include "base/ui/messageboxes.h"

#include <QApplication>
#include <QMessageBox>

namespace rastrel {

namespace {

QMessageBox::StandardButton standardButton(MessageButton button)
{
    switch (button) {
    case MessageButton::Ok:
        return QMessageBox::Ok;
    case MessageButton::Cancel:
        return QMessageBox::Cancel;
    case MessageButton::Ignore:
        return QMessageBox::Ignore;
    case MessageButton::Yes:
        return QMessageBox::Yes;
    case MessageButton::No:
        return QMessageBox::No;
    }
    return QMessageBox::Ok;
}

} // namespace

MessageBoxes::MessageBoxes(QWidget *parent)
    : m_parent(parent)
{
}

void MessageBoxes::showMessage(const QString &text)
{
    QMessageBox::warning(m_parent, QApplication::applicationDisplayName(), text);
}

MessageButton MessageBoxes::ask(const QString &text, const QList<MessageButton> &buttons)
{
    QMessageBox box(QMessageBox::Question, QApplication::applicationDisplayName(), text, QMessageBox::NoButton,
        m_parent);
    for (MessageButton button : buttons)
        box.addButton(standardButton(button));
    box.setEscapeButton(QMessageBox::Cancel);
    const int chosen = box.exec();
    for (MessageButton button : buttons)
        if (chosen == standardButton(button))
            return button;
    return MessageButton::Cancel;
}

} // namespace rastrel
