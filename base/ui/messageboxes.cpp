#include "base/ui/messageboxes.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace rastrel {

namespace {

QString buttonText(MessageButton button)
{
    switch (button) {
    case MessageButton::Ok:
        return QStringLiteral("OK");
    case MessageButton::Cancel:
        return QStringLiteral("Cancel");
    case MessageButton::Ignore:
        return QStringLiteral("&Ignore");
    case MessageButton::Yes:
        return QStringLiteral("&Yes");
    case MessageButton::No:
        return QStringLiteral("&No");
    case MessageButton::Save:
        return QStringLiteral("&Save");
    case MessageButton::Discard:
        return QStringLiteral("&Discard");
    }
    return {};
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
    // Standard buttons would be sorted by the platform's layout rules; buttons of one role keep
    // the order they were added in, which is the order asked for.
    QList<QAbstractButton *> shown;
    for (MessageButton button : buttons)
        shown.append(box.addButton(buttonText(button), QMessageBox::ActionRole));
    if (!shown.isEmpty())
        box.setDefaultButton(qobject_cast<QPushButton *>(shown.first()));
    const qsizetype cancel = buttons.indexOf(MessageButton::Cancel);
    if (cancel >= 0)
        box.setEscapeButton(shown[cancel]);
    box.exec();
    const qsizetype chosen = shown.indexOf(box.clickedButton());
    return chosen >= 0 ? buttons[chosen] : MessageButton::Cancel;
}

} // namespace rastrel
