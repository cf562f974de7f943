#include "support/scriptedmessages.h"

#include <QTest>

namespace rastrel {

MessageButton ScriptedMessages::next(const QString &text)
{
    m_shown.append(text);
    if (m_answers.isEmpty()) {
        QTest::qFail(qPrintable(QStringLiteral("unexpected message box: ") + text), __FILE__, __LINE__);
        return MessageButton::Cancel;
    }
    return m_answers.dequeue();
}

void ScriptedMessages::showMessage(const QString &text)
{
    next(text);
}

MessageButton ScriptedMessages::ask(const QString &text, const QList<MessageButton> &buttons)
{
    const MessageButton answer = next(text);
    if (!buttons.contains(answer))
        QTest::qFail(qPrintable(QStringLiteral("answer not offered for: ") + text), __FILE__, __LINE__);
    return answer;
}

} // namespace rastrel
