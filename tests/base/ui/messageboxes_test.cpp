/*
 * Tests MessageBoxes::ask, which opens a modal QMessageBox with the buttons asked for and returns
 * before it is answered. The chosen button then reaches a callback from the running event loop. A
 * proxy style forces each platform's dialog button layout, to show that the buttons keep the order
 * asked on every layout. An Error thrown by the callback must appear in a second message box.
 */
#include "base/ui/messageboxes.h"

#include "base/error.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QMessageBox>
#include <QProxyStyle>
#include <QTest>
#include <QPointer>

#include <algorithm>
#include <optional>

namespace rastrel {

// A style that lays out dialog buttons the way one platform does.
class ButtonLayoutStyle : public QProxyStyle
{
public:
    // layout is a QDialogButtonBox::ButtonLayout value passed as int. It is returned for
    // SH_DialogButtonLayout, and every other hint goes to the base style.
    explicit ButtonLayoutStyle(int layout)
        : m_layout(layout)
    {
    }

    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget, QStyleHintReturn *data) const override
    {
        if (hint == SH_DialogButtonLayout)
            return m_layout;
        return QProxyStyle::styleHint(hint, option, widget, data);
    }

private:
    int m_layout;
};

class MessageBoxesTest : public QObject
{
    Q_OBJECT

private slots:
    void aQuestionShowsItsButtonsInTheOrderAsked_data()
    {
        QTest::addColumn<int>("layout");
        QTest::newRow("Windows") << int(QDialogButtonBox::WinLayout);
        QTest::newRow("Mac") << int(QDialogButtonBox::MacLayout);
        QTest::newRow("KDE") << int(QDialogButtonBox::KdeLayout);
        QTest::newRow("GNOME") << int(QDialogButtonBox::GnomeLayout);
        QTest::newRow("Android") << int(QDialogButtonBox::AndroidLayout);
    }

    void aQuestionShowsItsButtonsInTheOrderAsked()
    {
        QFETCH(int, layout);
        QStyle *previous = QApplication::style();
        // QApplication::setStyle deletes the replaced style while the application is still its
        // parent, so the old style is detached to survive and be restored after this row.
        previous->setParent(nullptr); // kept for the next rows
        QApplication::setStyle(new ButtonLayoutStyle(layout));

        MessageBoxes boxes;
        std::optional<MessageButton> answer;
        boxes.ask(QStringLiteral("Annotation name has changed,\r\ndo you want to change name in directory images as well?"),
            {MessageButton::Ok, MessageButton::Cancel, MessageButton::Ignore}, [&](MessageButton chosen) { answer = chosen; });
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        QVERIFY(box);
        QList<QAbstractButton *> buttons = box->buttons();
        // Buttons are sorted by their screen x position, so the list reads in the left-to-right
        // order the layout produced.
        std::sort(buttons.begin(), buttons.end(),
            [](QAbstractButton *a, QAbstractButton *b) { return a->mapToGlobal(QPoint()).x() < b->mapToGlobal(QPoint()).x(); });
        QStringList shown;
        for (QAbstractButton *button : buttons)
            shown.append(button->text().remove(u'&'));
        // Escape answers with the Cancel button, which the last comparison checks.
        QTest::keyClick(box, Qt::Key_Escape);

        // The style is restored before the comparisons, since a failing QCOMPARE returns from the
        // function and would otherwise leave the next row with this style.
        QApplication::setStyle(previous);
        QCOMPARE(shown, (QStringList{QStringLiteral("OK"), QStringLiteral("Cancel"), QStringLiteral("Ignore")}));
        QCOMPARE(answer, MessageButton::Cancel);
    }

    // The box is answered through the running event loop: ask returns with the box open.
    void theChosenButtonIsTheAnswerOnceClicked()
    {
        MessageBoxes boxes;
        std::optional<MessageButton> answer;
        boxes.ask(QStringLiteral("Go on?"), {MessageButton::Ok, MessageButton::Cancel, MessageButton::Ignore},
            [&](MessageButton chosen) { answer = chosen; });
        QVERIFY(!answer);
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        QVERIFY(box);
        // A guarded pointer turns null once the box is deleted, which the last line waits for.
        QPointer<QMessageBox> closed(box);
        for (QAbstractButton *button : box->buttons())
            if (button->text().remove(u'&') == QStringLiteral("Ignore"))
                QTest::mouseClick(button, Qt::LeftButton);
        // The callback has already run by the time the click returns.
        QCOMPARE(answer, MessageButton::Ignore);
        QTRY_VERIFY(!closed); // and the box goes away
    }

    void anErrorInTheAnswerIsShown()
    {
        MessageBoxes boxes;
        boxes.ask(QStringLiteral("Go on?"), {MessageButton::Yes, MessageButton::No},
            [](MessageButton) { throw Error(QStringLiteral("The folder is gone.")); });
        auto *question = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        QVERIFY(question);
        // Return picks the default button; the callback then throws, and the error must open a box
        // of its own.
        QTest::keyClick(question, Qt::Key_Return);
        auto *message = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        QVERIFY(message);
        QVERIFY(message != question);
        QCOMPARE(message->text(), QStringLiteral("The folder is gone."));
        message->close();
    }
};

} // namespace rastrel

QTEST_MAIN(rastrel::MessageBoxesTest)
#include "messageboxes_test.moc"
