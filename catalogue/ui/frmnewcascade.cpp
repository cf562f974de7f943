#include "catalogue/ui/frmnewcascade.h"

#include "app/error.h"
#include "app/integertext.h"
#include "app/messages.h"
#include "catalogue/sizelist.h"
#include "catalogue/ui/sizecombobox.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

#include <algorithm>

namespace rastrel {
namespace {

const QString initialSize = QStringLiteral("400");

template<typename Widget>
Widget *addControl(QWidget *parent, const char *name, const QRect &geometry)
{
    auto *widget = new Widget(parent);
    widget->setObjectName(QLatin1String(name));
    widget->setGeometry(geometry);
    return widget;
}

void addLabel(QWidget *parent, const char *name, const QString &text, const QPoint &position)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->move(position);
    label->adjustSize();
}

QPushButton *addButton(QWidget *parent, const char *name, const QString &text, const QRect &geometry)
{
    auto *button = addControl<QPushButton>(parent, name, geometry);
    button->setText(text);
    // Neither button may answer Enter; the dialog closes only by a click or the close box.
    button->setAutoDefault(false);
    button->setDefault(false);
    return button;
}

bool isAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

} // namespace

TfrmNewCascade::TfrmNewCascade(Messages &messages, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint)
    , m_messages(messages)
{
    setObjectName(QStringLiteral("frmNewCascade"));
    setWindowTitle(tr("Add a new Cascade"));
    setFixedSize(327, 169);
    // The pixel positions of the controls leave room for labels in an 8-point font; it is set
    // before the labels take their size from it.
    QFont dialogFont = font();
    dialogFont.setPointSize(8);
    setFont(dialogFont);

    addLabel(this, "Label1", tr("Cascade Name:"), {16, 27});
    addLabel(this, "Label2", tr("Width:"), {16, 54});
    addLabel(this, "Label3", tr("Height:"), {16, 81});
    edtCascadeName = addControl<QLineEdit>(this, "edtCascadeName", {104, 24, 201, 21});
    edtWidth = addControl<SizeComboBox>(this, "edtWidth", {104, 51, 201, 21});
    edtHeight = addControl<SizeComboBox>(this, "edtHeight", {104, 78, 201, 21});
    Button1 = addButton(this, "Button1", tr("&Cancel"), {144, 124, 75, 25});
    Button2 = addButton(this, "Button2", tr("&OK"), {230, 124, 75, 25});
    edtWidth->setEditText(initialSize);
    edtHeight->setEditText(initialSize);

    setTabOrder(edtCascadeName, Button1);
    setTabOrder(Button1, Button2);
    setTabOrder(Button2, edtWidth);
    setTabOrder(edtWidth, edtHeight);
    edtCascadeName->setFocus();

    connect(Button1, &QPushButton::clicked, this, &QDialog::reject);
    connect(Button2, &QPushButton::clicked, this, &QDialog::accept);
    connect(edtWidth, &SizeComboBox::dropDown, this, &TfrmNewCascade::edtWidthDropDown);
    connect(edtHeight, &SizeComboBox::dropDown, this, &TfrmNewCascade::edtHeightDropDown);
    // Only the user's edits and picks count as changes; text set by the program does not.
    connect(edtWidth->lineEdit(), &QLineEdit::textEdited, this, &TfrmNewCascade::edtWidthChange);
    connect(edtWidth, &QComboBox::textActivated, this, &TfrmNewCascade::edtWidthChange);
    connect(edtHeight->lineEdit(), &QLineEdit::textEdited, this, &TfrmNewCascade::edtHeightChange);
    connect(edtHeight, &QComboBox::textActivated, this, &TfrmNewCascade::edtHeightChange);

    // A combo box receives the keys and hands them to its edit part directly, so its keys are
    // watched on the box; menus, mouse and drops reach the edit part itself.
    edtWidth->installEventFilter(this);
    edtHeight->installEventFilter(this);
    edtWidth->lineEdit()->installEventFilter(this);
    edtWidth->lineEdit()->setAcceptDrops(false);
    // An input method would commit its text past the key filter.
    edtWidth->setAttribute(Qt::WA_InputMethodEnabled, false);
    edtWidth->lineEdit()->setAttribute(Qt::WA_InputMethodEnabled, false);
}

void TfrmNewCascade::Reset(const QString &name)
{
    edtCascadeName->setText(name);
    edtHeight->setEditText(initialSize);
    edtWidth->setEditText(initialSize);
}

QString TfrmNewCascade::cascadeName() const
{
    return edtCascadeName->text();
}

QString TfrmNewCascade::widthText() const
{
    return edtWidth->currentText();
}

QString TfrmNewCascade::heightText() const
{
    return edtHeight->currentText();
}

bool TfrmNewCascade::FillSizeList(SizeComboBox *box, const QString &otherSizeText)
{
    try {
        box->replaceEntries(sizeListEntries(toInteger(otherSizeText)));
        return true;
    } catch (const Error &error) {
        m_messages.showMessage(error.message());
        return false;
    }
}

void TfrmNewCascade::edtWidthDropDown()
{
    FillSizeList(edtWidth, edtHeight->currentText());
}

void TfrmNewCascade::edtHeightDropDown()
{
    if (FillSizeList(edtHeight, edtWidth->currentText()))
        m_heightListOpened = true;
}

void TfrmNewCascade::edtWidthChange()
{
    edtHeight->setEditText(edtWidth->currentText());
}

void TfrmNewCascade::edtHeightChange()
{
    if (!m_heightListOpened)
        edtWidth->setEditText(edtHeight->currentText());
}

bool TfrmNewCascade::edtWidthRefusesKey(const QKeyEvent *event) const
{
    if (event->matches(QKeySequence::Paste))
        return true;
    // Control characters and Ctrl shortcuts pass: Backspace edits, and copying or selecting
    // cannot bring other characters in.
    if (event->modifiers() & Qt::ControlModifier)
        return false;
    const QString typed = event->text();
    return std::any_of(typed.begin(), typed.end(), [](QChar c) { return c.isPrint() && !isAsciiDigit(c); });
}

void TfrmNewCascade::showWidthContextMenu(const QContextMenuEvent *event)
{
    QMenu *menu = edtWidth->lineEdit()->createStandardContextMenu();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // The standard menu's actions carry no names; its Paste entry is known by its own text.
    const QString pasteText = QLineEdit::tr("&Paste");
    for (QAction *action : menu->actions()) {
        if (action->text().section(u'\t', 0, 0) == pasteText)
            action->setEnabled(false);
    }
    menu->popup(event->globalPos());
}

bool TfrmNewCascade::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<const QKeyEvent *>(event);
        if (watched == edtWidth)
            return edtWidthRefusesKey(key);
        if (watched == edtHeight && !key->text().isEmpty())
            m_heightListOpened = false;
    } else if (watched == edtWidth->lineEdit()) {
        if (event->type() == QEvent::ContextMenu) {
            showWidthContextMenu(static_cast<const QContextMenuEvent *>(event));
            return true;
        }
        // A middle click pastes the X11 selection.
        const bool mouseEvent = event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease;
        if (mouseEvent && static_cast<const QMouseEvent *>(event)->button() == Qt::MiddleButton)
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmNewCascade::keyPressEvent(QKeyEvent *event)
{
    // Enter and Esc leave the dialog open.
    switch (event->key()) {
    case Qt::Key_Escape:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        event->accept();
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

} // namespace rastrel
