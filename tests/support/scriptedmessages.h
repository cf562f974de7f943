#pragma once

#include "app/messages.h"

#include <QQueue>
#include <QStringList>

namespace rastrel {

// Answers the program's message boxes from a queue. A box that finds no queued answer is an
// unexpected box and fails the running test.
class ScriptedMessages : public Messages
{
public:
    // Queues the answer for the next question; plain messages take Ok.
    void expect(MessageButton answer = MessageButton::Ok) { m_answers.enqueue(answer); }

    void showMessage(const QString &text) override;
    MessageButton ask(const QString &text, const QList<MessageButton> &buttons) override;

    // Every text shown or asked so far, in order.
    const QStringList &shown() const { return m_shown; }
    bool allAnswered() const { return m_answers.isEmpty(); }

private:
    MessageButton next(const QString &text);

    QQueue<MessageButton> m_answers;
    QStringList m_shown;
};

} // namespace rastrel
