/*
 * Each expect call enqueues an ExpectedBox, and showMessage and ask dequeue them in order through
 * takeExpected, which fails the running test on any mismatch. For a box queued as answered later,
 * ask stores the callback and buttons, and answerOpenQuestion calls it afterwards.
 */
#include "support/scriptedmessages.h"

#include <QTest>

#include <utility>

using rastrel::MessageButton;

void ScriptedMessages::expectMessage(const QString &text)
{
    m_expected.enqueue({text, std::nullopt});
}

void ScriptedMessages::expectMessageStartingWith(const QString &start)
{
    m_expected.enqueue({start, std::nullopt, true});
}

void ScriptedMessages::expectQuestion(const QString &text, MessageButton answer)
{
    m_expected.enqueue({text, answer});
}

void ScriptedMessages::expectQuestionAnsweredLater(const QString &text)
{
    // Giving the entry an answer makes takeExpected treat it as a question; ask stores the
    // callback rather than answering with this value.
    m_expected.enqueue({text, MessageButton::Cancel, false, true});
}

void ScriptedMessages::answerOpenQuestion(MessageButton answer)
{
    if (!m_openQuestion) {
        QTest::qFail("No question is open", __FILE__, __LINE__);
        return;
    }
    if (!m_openButtons.contains(answer))
        QTest::qFail("The answer is not one of the box's buttons", __FILE__, __LINE__);
    // The open question is cleared before its callback runs, so the callback may leave a new
    // question open without tripping the one-at-a-time check.
    const Answered answered = std::exchange(m_openQuestion, {});
    rastrel::guarded(*this, [&] { answered(answer); });
}

std::optional<ScriptedMessages::ExpectedBox> ScriptedMessages::takeExpected(const QString &text, bool question)
{
    const QString kind = question ? QStringLiteral("question") : QStringLiteral("message");
    if (m_expected.isEmpty()) {
        QTest::qFail(qPrintable(QStringLiteral("Unexpected %1 box: %2").arg(kind, text)), __FILE__, __LINE__);
        return std::nullopt;
    }
    const ExpectedBox expected = m_expected.dequeue();
    const bool textMatches = expected.startOnly ? text.startsWith(expected.text) : text == expected.text;
    // A queued answer marks a question and its absence a message, so the box's kind is checked
    // along with its text. On a mismatch the queued entry is still consumed.
    if (!textMatches || expected.answer.has_value() != question) {
        QTest::qFail(qPrintable(QStringLiteral("Expected %1 box \"%2\", got %3 box \"%4\"")
                                    .arg(expected.answer ? QStringLiteral("question") : QStringLiteral("message"),
                                        expected.text, kind, text)),
            __FILE__, __LINE__);
        return std::nullopt;
    }
    return expected;
}

void ScriptedMessages::showMessage(const QString &text)
{
    takeExpected(text, false);
}

void ScriptedMessages::ask(const QString &text, const QList<MessageButton> &buttons, Answered answered)
{
    const auto expected = takeExpected(text, true);
    if (expected && expected->answeredLater) {
        if (m_openQuestion)
            QTest::qFail("A second question was asked while one was open", __FILE__, __LINE__);
        m_openButtons = buttons;
        m_openQuestion = std::move(answered);
        return;
    }
    if (expected && !buttons.contains(*expected->answer))
        QTest::qFail("The queued answer is not one of the box's buttons", __FILE__, __LINE__);
    // When no matching box was queued, Cancel is given so the caller's callback still runs.
    const MessageButton answer = expected ? *expected->answer : MessageButton::Cancel;
    rastrel::guarded(*this, [&] { answered(answer); });
}
