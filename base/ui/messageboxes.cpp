/*
 * Implements Messages with QMessageBox dialogs shown through open(), so each call returns at once
 * and the box deletes itself when closed. ask adds its own buttons in the order given and reports
 * the chosen one from the finished signal.
 */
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
    // Reached only for a value outside the enumerators; that button then has no text.
    return {};
}

} // namespace

MessageBoxes::MessageBoxes(QWidget *parent)
    : m_parent(parent)
{
}

void MessageBoxes::showMessage(const QString &text)
{
    auto *box = new QMessageBox(QMessageBox::Warning, QApplication::applicationDisplayName(), text, QMessageBox::Ok,
        m_parent);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

void MessageBoxes::ask(const QString &text, const QList<MessageButton> &buttons, Answered answered)
{
    auto *box = new QMessageBox(QMessageBox::Question, QApplication::applicationDisplayName(), text,
        QMessageBox::NoButton, m_parent);
    box->setAttribute(Qt::WA_DeleteOnClose);
    // Standard buttons would be sorted by the platform's layout rules; buttons of one role keep
    // the order they were added in, which is the order asked for.
    QList<QAbstractButton *> shown;
    for (MessageButton button : buttons)
        shown.append(box->addButton(buttonText(button), QMessageBox::ActionRole));
    if (!shown.isEmpty())
        box->setDefaultButton(qobject_cast<QPushButton *>(shown.first()));
    // Cancel, when it is offered, also answers Escape.
    const qsizetype cancel = buttons.indexOf(MessageButton::Cancel);
    if (cancel >= 0)
        box->setEscapeButton(shown[cancel]);
    QObject::connect(box, &QDialog::finished, box, [this, box, shown, buttons, answered = std::move(answered)] {
        // clickedButton is null when the box closes without one of these buttons, so indexOf gives
        // -1 and the answer is Cancel; guarded with this shows any error from answered in a new
        // box.
        const qsizetype chosen = shown.indexOf(box->clickedButton());
        const MessageButton answer = chosen >= 0 ? buttons[chosen] : MessageButton::Cancel;
        guarded(*this, [&] { answered(answer); });
    });
    box->open();
}

} // namespace rastrel
