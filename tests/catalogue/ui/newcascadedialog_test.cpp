/*
 * Tests NewCascadeDialog on its own, with a ScriptedMessages object that receives the messages the
 * dialog raises and checks them against the ones each test expects. init builds a fresh dialog for
 * every test, resets it with a name, opens it and waits until it is active; cleanup then requires
 * every expected message to have been shown. The tests type, paste, click and pick list entries in
 * the width and height combo boxes, then read the result through widthText, heightText and
 * cascadeName. They cover the layout, the copying of one size into the other, the lists of
 * divisors and multiples, focus order and how the dialog finishes.
 */
#include "catalogue/ui/newcascadedialog.h"
#include "support/scriptedmessages.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QWindow>

#include <memory>

using rastrel::NewCascadeDialog;

class NewCascadeDialogTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void windowHasItsCaptionAndFixedSize();
    void controlsSitWhereGiven_data();
    void controlsSitWhereGiven();
    void resetFillsTheThreeBoxes();
    void typingInEitherBoxMirrors_data();
    void typingInEitherBoxMirrors();
    void pastingIsRefusedOnlyInTheWidthBox_data();
    void pastingIsRefusedOnlyInTheWidthBox();
    void widthContextMenuCannotPaste();
    void heightListOffersDivisorsAndMultiplesOfTheWidth();
    void widthListPickSetsBothSizes();
    void openingAListKeepsTheTypedText();
    void heightListFlagSurvivesResetUntilAKeyIsTyped();
    void openingAListBesideAnEmptySizeReportsTheError();
    void tabOrderRunsNameCancelOkWidthHeight();
    void enterAnswersOkAndEscCancel_data();
    void enterAnswersOkAndEscCancel();
    void buttonsAndCloseBoxGiveTheResult_data();
    void buttonsAndCloseBoxGiveTheResult();

private:
    // Looks a combo box up by object name; it gives nullptr if there is none, which init rules out
    // for both size boxes.
    QComboBox *combo(const char *name) const { return m_dialog->findChild<QComboBox *>(name); }
    QLineEdit *nameBox() const { return m_dialog->findChild<QLineEdit *>("edtCascadeName"); }
    static void replaceByTyping(QComboBox *box, const QString &keys);
    static void openList(QComboBox *box);
    static void pick(QComboBox *box, const QString &entry);
    static QStringList entries(const QComboBox *box);

    // Declared before m_dialog, which is built on it, so by declaration order the dialog is also
    // destroyed first.
    std::unique_ptr<ScriptedMessages> m_messages;
    std::unique_ptr<NewCascadeDialog> m_dialog;
};

void NewCascadeDialogTest::init()
{
    m_messages = std::make_unique<ScriptedMessages>();
    m_dialog = std::make_unique<NewCascadeDialog>(*m_messages);
    // Every test starts from the name Cascade Number 0 and the default size of 400 x 400.
    m_dialog->reset(QStringLiteral("Cascade Number 0"));
    m_dialog->open();
    // Waits until the window is active before any test sends it keys or clicks.
    QVERIFY(QTest::qWaitForWindowActive(m_dialog.get()));
    QVERIFY(combo("edtWidth"));
    QVERIFY(combo("edtHeight"));
    QVERIFY(nameBox());
}

void NewCascadeDialogTest::cleanup()
{
    // An expected message still pending means the dialog did not raise it.
    QCOMPARE(m_messages->pending(), 0);
    // The dialog goes before the ScriptedMessages it was built on.
    m_dialog.reset();
    m_messages.reset();
}

void NewCascadeDialogTest::replaceByTyping(QComboBox *box, const QString &keys)
{
    // Selecting the whole text first makes the keys replace it; with no keys the text stays
    // selected, so a following Backspace empties the box.
    box->lineEdit()->selectAll();
    QTest::keyClicks(box, keys);
}

void NewCascadeDialogTest::openList(QComboBox *box)
{
    // F4 opens a combo box's list; the wait ends once the popup is shown.
    QTest::keyClick(box, Qt::Key_F4);
    QTRY_VERIFY(box->view()->isVisible());
}

void NewCascadeDialogTest::pick(QComboBox *box, const QString &entry)
{
    QAbstractItemView *list = box->view();
    // findText gives -1 for a missing entry, which yields an invalid index and fails the check
    // below.
    const QModelIndex index = box->model()->index(box->findText(entry), 0);
    QVERIFY(index.isValid());
    list->scrollTo(index);
    // Moving onto the entry first, as a hand does, ends the popup's guard against the release
    // of the click that opened it. The move starts from the list's corner, since a move to where
    // the pointer already is (the same entry in an earlier test) is dropped.
    const QPoint entryCentre = list->visualRect(index).center();
    QTest::mouseMove(list->viewport(), QPoint(1, 1));
    QTest::mouseMove(list->viewport(), entryCentre);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, entryCentre);
    // The click picks the entry, and the popup closes.
    QTRY_VERIFY(!list->isVisible());
}

QStringList NewCascadeDialogTest::entries(const QComboBox *box)
{
    QStringList texts;
    for (int i = 0; i < box->count(); ++i)
        texts.append(box->itemText(i));
    return texts;
}

void NewCascadeDialogTest::windowHasItsCaptionAndFixedSize()
{
    QCOMPARE(m_dialog->objectName(), QStringLiteral("frmNewCascade"));
    QCOMPARE(m_dialog->windowTitle(), QStringLiteral("Add a new Cascade"));
    QCOMPARE(m_dialog->size(), QSize(327, 169));
    // Equal minimum and maximum sizes mean the window cannot be resized.
    QCOMPARE(m_dialog->minimumSize(), m_dialog->maximumSize());
}

void NewCascadeDialogTest::controlsSitWhereGiven_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("geometry"); // labels: only the top-left corner counts
    QTest::addColumn<QString>("text");
    QTest::newRow("Label1") << "Label1" << QRect(16, 27, 0, 0) << "Cascade Name:";
    QTest::newRow("Label2") << "Label2" << QRect(16, 54, 0, 0) << "Width:";
    QTest::newRow("Label3") << "Label3" << QRect(16, 81, 0, 0) << "Height:";
    QTest::newRow("edtCascadeName") << "edtCascadeName" << QRect(104, 24, 201, 21) << QString();
    QTest::newRow("edtWidth") << "edtWidth" << QRect(104, 51, 201, 21) << QString();
    QTest::newRow("edtHeight") << "edtHeight" << QRect(104, 78, 201, 21) << QString();
    QTest::newRow("Button1") << "Button1" << QRect(144, 124, 75, 25) << "&Cancel";
    QTest::newRow("Button2") << "Button2" << QRect(230, 124, 75, 25) << "&OK";
}

void NewCascadeDialogTest::controlsSitWhereGiven()
{
    QFETCH(QString, name);
    QFETCH(QRect, geometry);
    QFETCH(QString, text);
    const auto *control = m_dialog->findChild<QWidget *>(name);
    QVERIFY(control);
    // Labels are given zero-size rectangles, which are empty, so only their corner, text and right
    // edge are checked; other controls must match exactly.
    if (geometry.isEmpty()) {
        QCOMPARE(control->pos(), geometry.topLeft());
        QCOMPARE(qobject_cast<const QLabel *>(control)->text(), text);
        // The label ends before the box beside it.
        QVERIFY(control->geometry().right() < 104);
    } else {
        QCOMPARE(control->geometry(), geometry);
    }
    // Buttons also have their captions with mnemonics checked.
    if (const auto *button = qobject_cast<const QPushButton *>(control))
        QCOMPARE(button->text(), text);
}

void NewCascadeDialogTest::resetFillsTheThreeBoxes()
{
    // Changes the width and the name so reset has something to undo.
    replaceByTyping(combo("edtWidth"), QStringLiteral("123"));
    QTest::keyClicks(nameBox(), QStringLiteral("x"));

    m_dialog->reset(QStringLiteral("Cascade Number 7"));
    QCOMPARE(m_dialog->cascadeName(), QStringLiteral("Cascade Number 7"));
    QCOMPARE(m_dialog->widthText(), QStringLiteral("400"));
    QCOMPARE(m_dialog->heightText(), QStringLiteral("400"));
    // Reset leaves the width list empty; lists are filled when they are opened.
    QCOMPARE(combo("edtWidth")->count(), 0);
}

void NewCascadeDialogTest::typingInEitherBoxMirrors_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("width");
    QTest::addColumn<QString>("height");
    // The width box takes digits only, so letters, signs and blanks leave 400, and "1a2-3" becomes
    // 123. The height box takes any text, and whatever it holds is copied to the width.
    QTest::newRow("digits in width") << "edtWidth" << "250" << "250" << "250";
    QTest::newRow("digits in height") << "edtHeight" << "250" << "250" << "250";
    QTest::newRow("letter in width") << "edtWidth" << "a" << "400" << "400";
    QTest::newRow("sign in width") << "edtWidth" << "-" << "400" << "400";
    QTest::newRow("blank in width") << "edtWidth" << " " << "400" << "400";
    QTest::newRow("mixed in width") << "edtWidth" << "1a2-3" << "123" << "123";
    QTest::newRow("letters in height") << "edtHeight" << "abc" << "abc" << "abc";
    QTest::newRow("sign in height") << "edtHeight" << "-8" << "-8" << "-8";
}

void NewCascadeDialogTest::typingInEitherBoxMirrors()
{
    QFETCH(QString, box);
    QFETCH(QString, keys);
    replaceByTyping(combo(qPrintable(box)), keys);
    QTEST(m_dialog->widthText(), "width");
    QTEST(m_dialog->heightText(), "height");
}

void NewCascadeDialogTest::pastingIsRefusedOnlyInTheWidthBox_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<QString>("width");
    QTest::addColumn<QString>("height");
    // Pasting into the width box is refused, by Ctrl+V or by Shift+Insert. The height box takes
    // the pasted x9 and copies it into the width.
    QTest::newRow("Ctrl+V in width") << "edtWidth" << int(Qt::Key_V) << Qt::KeyboardModifiers(Qt::ControlModifier)
                                     << "400" << "400";
    QTest::newRow("Shift+Insert in width") << "edtWidth" << int(Qt::Key_Insert)
                                           << Qt::KeyboardModifiers(Qt::ShiftModifier) << "400" << "400";
    QTest::newRow("Ctrl+V in height") << "edtHeight" << int(Qt::Key_V) << Qt::KeyboardModifiers(Qt::ControlModifier)
                                      << "x9" << "x9";
}

void NewCascadeDialogTest::pastingIsRefusedOnlyInTheWidthBox()
{
    QFETCH(QString, box);
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    // x9 starts with a letter, which the width box would also refuse from typing.
    QApplication::clipboard()->setText(QStringLiteral("x9"));
    QComboBox *target = combo(qPrintable(box));
    target->lineEdit()->selectAll();
    QTest::keyClick(target, Qt::Key(key), modifiers);
    QTEST(m_dialog->widthText(), "width");
    QTEST(m_dialog->heightText(), "height");
}

void NewCascadeDialogTest::widthContextMenuCannotPaste()
{
    QApplication::clipboard()->setText(QStringLiteral("x9"));
    // A right click through the window, which turns it into a context-menu request.
    QLineEdit *edit = combo("edtWidth")->lineEdit();
    // The click goes to the window at the point under the line edit's centre, so the platform
    // turns it into a context-menu event, as with a real right click.
    QTest::mouseClick(m_dialog->windowHandle(), Qt::RightButton, {}, edit->mapTo(m_dialog.get(), edit->rect().center()));
    QMenu *menu = nullptr;
    // The menu is the active popup once it opens.
    QTRY_VERIFY((menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())));
    QStringList enabled;
    for (const QAction *action : menu->actions()) {
        // Only the text before the TAB is kept, which drops the shortcut shown beside the action.
        if (action->isEnabled() && !action->isSeparator())
            enabled.append(action->text().section(u'\t', 0, 0));
    }
    QVERIFY2(!enabled.contains(QStringLiteral("&Paste")), qPrintable(enabled.join(u", ")));
    QVERIFY2(enabled.contains(QStringLiteral("Select All")), qPrintable(enabled.join(u", ")));
    menu->close();
}

void NewCascadeDialogTest::heightListOffersDivisorsAndMultiplesOfTheWidth()
{
    QComboBox *height = combo("edtHeight");
    // The list starts empty; opening it fills it from the width, 400.
    QCOMPARE(height->count(), 0);
    openList(height);
    QCOMPARE(entries(height),
        QStringList({"1", "2", "4", "5", "8", "10", "16", "20", "25", "40", "50", "80", "100", "200", "400", "800",
            "1200", "1600", "2000", "2400", "2800", "3200", "3600", "4000"}));
    // A pick from the height list sets the height alone; the width keeps 400.
    pick(height, QStringLiteral("16"));
    QCOMPARE(m_dialog->heightText(), QStringLiteral("16"));
    QCOMPARE(m_dialog->widthText(), QStringLiteral("400"));
}

void NewCascadeDialogTest::widthListPickSetsBothSizes()
{
    QComboBox *width = combo("edtWidth");
    // The typed height of 300 is copied into the width, so the width list is built for 300.
    replaceByTyping(combo("edtHeight"), QStringLiteral("300"));
    openList(width);
    QCOMPARE(entries(width),
        QStringList({"1", "2", "3", "4", "5", "6", "10", "12", "15", "20", "25", "30", "50", "60", "75", "100", "150",
            "300", "600", "900", "1200", "1500", "1800", "2100", "2400", "2700", "3000"}));
    QCOMPARE(m_dialog->widthText(), QStringLiteral("300"));
    // A pick from the width list sets both boxes to 600.
    pick(width, QStringLiteral("600"));
    QCOMPARE(m_dialog->widthText(), QStringLiteral("600"));
    QCOMPARE(m_dialog->heightText(), QStringLiteral("600"));
}

void NewCascadeDialogTest::openingAListKeepsTheTypedText()
{
    // Any integer syntax counts: "$190" is 400, though no entry reads so.
    QComboBox *height = combo("edtHeight");
    replaceByTyping(height, QStringLiteral("$190"));
    openList(height);
    // 24 entries is the count of the list for 400 above, while both boxes keep the typed text
    // unchanged.
    QCOMPARE(height->count(), 24);
    QCOMPARE(m_dialog->heightText(), QStringLiteral("$190"));
    QCOMPARE(m_dialog->widthText(), QStringLiteral("$190"));
}

void NewCascadeDialogTest::heightListFlagSurvivesResetUntilAKeyIsTyped()
{
    QComboBox *height = combo("edtHeight");
    openList(height);
    pick(height, QStringLiteral("16"));
    // The pick is still in effect after reset: the Down key below changes only the height.
    m_dialog->reset(QStringLiteral("Cascade Number 1"));
    QCOMPARE(m_dialog->widthText(), QStringLiteral("400"));

    // Down picks the next entry without typing a character.
    const QString next = height->itemText(height->currentIndex() + 1);
    QTest::keyClick(height, Qt::Key_Down);
    QCOMPARE(m_dialog->heightText(), next);
    QCOMPARE(m_dialog->widthText(), QStringLiteral("400"));

    // A typed key ends it, and the height is copied to the width again.
    QTest::keyClick(height, Qt::Key_0);
    QCOMPARE(m_dialog->heightText(), next + u'0');
    QCOMPARE(m_dialog->widthText(), next + u'0');
}

void NewCascadeDialogTest::openingAListBesideAnEmptySizeReportsTheError()
{
    QComboBox *height = combo("edtHeight");
    openList(height);
    // Escape closes the list without a pick; the entries built for 400 stay.
    QTest::keyClick(height->view(), Qt::Key_Escape);
    QTRY_VERIFY(!height->view()->isVisible());
    const QStringList previous = entries(height);

    // Emptying the height by keys clears its list flag and empties the width too.
    replaceByTyping(height, QString());
    QTest::keyClick(height, Qt::Key_Backspace);
    QCOMPARE(m_dialog->widthText(), QString());

    // Opening the list on an empty height raises this message and keeps the old entries.
    m_messages->expectMessage(QStringLiteral("'' is not a valid integer value"));
    openList(height);
    QCOMPARE(m_messages->pending(), 0);
    QCOMPARE(entries(height), previous);
    // The flag stayed clear, so the pick is copied to the width.
    pick(height, QStringLiteral("16"));
    QCOMPARE(m_dialog->widthText(), QStringLiteral("16"));

    // An empty list has nothing to show, so the width list stays closed.
    replaceByTyping(height, QStringLiteral("abc"));
    // "abc" in the height was copied into the width, so F4 in the width box meets text that is not
    // an integer.
    m_messages->expectMessage(QStringLiteral("'abc' is not a valid integer value"));
    QTest::keyClick(combo("edtWidth"), Qt::Key_F4);
    QCOMPARE(m_messages->pending(), 0);
    QCOMPARE(combo("edtWidth")->count(), 0);
}

void NewCascadeDialogTest::tabOrderRunsNameCancelOkWidthHeight()
{
    // From the name, Tab goes to Cancel, OK, width and height, and then back to the name.
    const QStringList order{"Button1", "Button2", "edtWidth", "edtHeight", "edtCascadeName"};
    nameBox()->setFocus();
    for (const QString &name : order) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        // QTRY_COMPARE lets the focus change settle before comparing.
        QTRY_COMPARE(QApplication::focusWidget()->objectName(), name);
    }
}

void NewCascadeDialogTest::enterAnswersOkAndEscCancel_data()
{
    QTest::addColumn<QString>("widget");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("result");
    // Enter and keypad Enter accept from each box and from OK, and Esc rejects from each of them.
    for (const char *widget : {"edtCascadeName", "edtWidth", "edtHeight", "Button2"}) {
        QTest::addRow("Enter in %s", widget) << widget << int(Qt::Key_Return) << int(QDialog::Accepted);
        QTest::addRow("keypad Enter in %s", widget) << widget << int(Qt::Key_Enter) << int(QDialog::Accepted);
        QTest::addRow("Esc in %s", widget) << widget << int(Qt::Key_Escape) << int(QDialog::Rejected);
    }
    // Enter presses the button that has the focus.
    QTest::addRow("Enter in Button1") << "Button1" << int(Qt::Key_Return) << int(QDialog::Rejected);
}

void NewCascadeDialogTest::enterAnswersOkAndEscCancel()
{
    QFETCH(QString, widget);
    QFETCH(int, key);
    // The first argument of finished is the dialog's result code.
    QSignalSpy finished(m_dialog.get(), &QDialog::finished);
    auto *target = m_dialog->findChild<QWidget *>(widget);
    target->setFocus();
    QTest::keyClick(target, Qt::Key(key));
    QTRY_COMPARE(finished.count(), 1);
    QTEST(finished.at(0).at(0).toInt(), "result");
    QVERIFY(!m_dialog->isVisible());
}

void NewCascadeDialogTest::buttonsAndCloseBoxGiveTheResult_data()
{
    QTest::addColumn<QString>("button"); // empty for the title bar's close box
    QTest::addColumn<int>("result");
    QTest::newRow("OK") << "Button2" << int(QDialog::Accepted);
    QTest::newRow("Cancel") << "Button1" << int(QDialog::Rejected);
    QTest::newRow("close box") << QString() << int(QDialog::Rejected);
}

void NewCascadeDialogTest::buttonsAndCloseBoxGiveTheResult()
{
    QFETCH(QString, button);
    QSignalSpy finished(m_dialog.get(), &QDialog::finished);
    // Replaces the offered name by typing.
    nameBox()->selectAll();
    QTest::keyClicks(nameBox(), QStringLiteral("Faces"));
    replaceByTyping(combo("edtWidth"), QStringLiteral("24"));
    // An empty button closes the window through its handle, as the title bar's close box does.
    if (button.isEmpty())
        m_dialog->windowHandle()->close();
    else
        QTest::mouseClick(m_dialog->findChild<QPushButton *>(button), Qt::LeftButton);
    QTRY_COMPARE(finished.count(), 1);
    QTEST(finished.at(0).at(0).toInt(), "result");
    QVERIFY(!m_dialog->isVisible());
    // The typed values can still be read after the dialog closes, whatever the result, and the
    // width 24 was copied into the height.
    QCOMPARE(m_dialog->cascadeName(), QStringLiteral("Faces"));
    QCOMPARE(m_dialog->widthText(), QStringLiteral("24"));
    QCOMPARE(m_dialog->heightText(), QStringLiteral("24"));
}

QTEST_MAIN(NewCascadeDialogTest)
#include "newcascadedialog_test.moc"
