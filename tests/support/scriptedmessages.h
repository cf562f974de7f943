#pragma once

#include "base/messages.h"

#include <QQueue>

#include <optional>

// Answers the program's message boxes from a queue set up by the test. A box that was not
// queued, or whose text or kind differs from the next queued one, fails the running test.
class ScriptedMessages : public rastrel::Messages
{
public:
    // The next box is a plain message with this text.
    void expectMessage(const QString &text);
    // The next box is a plain message whose text starts so (the rest names a time, say).
    void expectMessageStartingWith(const QString &start);
    // The next box is a question with this text; it is answered with answer.
    void expectQuestion(const QString &text, rastrel::MessageButton answer);

    // The next box is a question with this text, left open until answerOpenQuestion: the way a
    // user answers, after the handler that asked has returned.
    void expectQuestionAnsweredLater(const QString &text);
    // Answers the question left open; fails the test when there is none.
    void answerOpenQuestion(rastrel::MessageButton answer);
    bool questionOpen() const { return bool(m_openQuestion); }

    // Boxes queued that have not been shown yet.
    qsizetype pending() const { return m_expected.size(); }

    void showMessage(const QString &text) override;
    // Answers at once, before returning.
    void ask(const QString &text, const QList<rastrel::MessageButton> &buttons, Answered answered) override;

private:
    struct ExpectedBox
    {
        QString text;
        std::optional<rastrel::MessageButton> answer; // empty for a plain message
        bool startOnly = false;
        bool answeredLater = false;
    };

    // The next queued box, failing the test unless it has the given text and kind.
    std::optional<ExpectedBox> takeExpected(const QString &text, bool question);

    QQueue<ExpectedBox> m_expected;
    QList<rastrel::MessageButton> m_openButtons;
    Answered m_openQuestion;
};
