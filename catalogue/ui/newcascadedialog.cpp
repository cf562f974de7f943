#include "catalogue/ui/newcascadedialog.h"

#include "base/error.h"
#include "base/integertext.h"
#include "base/messages.h"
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
    // Enter presses the button with the focus, or else the default one.
    button->setAutoDefault(true);
    return button;
}

bool isAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

} // namespace

NewCascadeDialog::NewCascadeDialog(Messages &messages, QWidget *parent)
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
    m_nameBox = addControl<QLineEdit>(this, "edtCascadeName", {104, 24, 201, 21});
    m_widthBox = addControl<SizeComboBox>(this, "edtWidth", {104, 51, 201, 21});
    m_heightBox = addControl<SizeComboBox>(this, "edtHeight", {104, 78, 201, 21});
    m_cancelButton = addButton(this, "Button1", tr("&Cancel"), {144, 124, 75, 25});
    m_okButton = addButton(this, "Button2", tr("&OK"), {230, 124, 75, 25});
    m_widthBox->setEditText(initialSize);
    m_heightBox->setEditText(initialSize);

    setTabOrder(m_nameBox, m_cancelButton);
    setTabOrder(m_cancelButton, m_okButton);
    setTabOrder(m_okButton, m_widthBox);
    setTabOrder(m_widthBox, m_heightBox);
    m_nameBox->setFocus();

    // Enter answers OK and Esc Cancel, as in every dialog.
    m_okButton->setDefault(true);
    connect(m_cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_okButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_widthBox, &SizeComboBox::dropDown, this, &NewCascadeDialog::widthListOpening);
    connect(m_heightBox, &SizeComboBox::dropDown, this, &NewCascadeDialog::heightListOpening);
    // Only the user's edits and picks count as changes; text set by the program does not.
    connect(m_widthBox->lineEdit(), &QLineEdit::textEdited, this, &NewCascadeDialog::widthEdited);
    connect(m_widthBox, &QComboBox::textActivated, this, &NewCascadeDialog::widthEdited);
    connect(m_heightBox->lineEdit(), &QLineEdit::textEdited, this, &NewCascadeDialog::heightEdited);
    connect(m_heightBox, &QComboBox::textActivated, this, &NewCascadeDialog::heightEdited);

    // A combo box receives the keys and hands them to its edit part directly, so its keys are
    // watched on the box; menus, mouse and drops reach the edit part itself.
    m_widthBox->installEventFilter(this);
    m_heightBox->installEventFilter(this);
    m_widthBox->lineEdit()->installEventFilter(this);
    m_widthBox->lineEdit()->setAcceptDrops(false);
    // An input method would commit its text past the key filter.
    m_widthBox->setAttribute(Qt::WA_InputMethodEnabled, false);
    m_widthBox->lineEdit()->setAttribute(Qt::WA_InputMethodEnabled, false);
}

void NewCascadeDialog::reset(const QString &name)
{
    m_nameBox->setText(name);
    m_heightBox->setEditText(initialSize);
    m_widthBox->setEditText(initialSize);
}

QString NewCascadeDialog::cascadeName() const
{
    return m_nameBox->text();
}

QString NewCascadeDialog::widthText() const
{
    return m_widthBox->currentText();
}

QString NewCascadeDialog::heightText() const
{
    return m_heightBox->currentText();
}

bool NewCascadeDialog::fillSizeList(SizeComboBox *box, const QString &otherSizeText)
{
    try {
        box->replaceEntries(sizeListEntries(toInteger(otherSizeText)));
        return true;
    } catch (const Error &error) {
        m_messages.showMessage(error.message());
        return false;
    }
}

void NewCascadeDialog::widthListOpening()
{
    fillSizeList(m_widthBox, m_heightBox->currentText());
}

void NewCascadeDialog::heightListOpening()
{
    if (fillSizeList(m_heightBox, m_widthBox->currentText()))
        m_heightListOpened = true;
}

void NewCascadeDialog::widthEdited()
{
    m_heightBox->setEditText(m_widthBox->currentText());
}

void NewCascadeDialog::heightEdited()
{
    if (!m_heightListOpened)
        m_widthBox->setEditText(m_heightBox->currentText());
}

bool NewCascadeDialog::widthBoxRefusesKey(const QKeyEvent *event) const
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

void NewCascadeDialog::showWidthContextMenu(const QContextMenuEvent *event)
{
    QMenu *menu = m_widthBox->lineEdit()->createStandardContextMenu();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // The standard menu's actions carry no names; its Paste entry is known by its own text.
    const QString pasteText = QLineEdit::tr("&Paste");
    for (QAction *action : menu->actions()) {
        if (action->text().section(u'\t', 0, 0) == pasteText)
            action->setEnabled(false);
    }
    menu->popup(event->globalPos());
}

bool NewCascadeDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<const QKeyEvent *>(event);
        if (watched == m_widthBox)
            return widthBoxRefusesKey(key);
        if (watched == m_heightBox && !key->text().isEmpty())
            m_heightListOpened = false;
    } else if (watched == m_widthBox->lineEdit()) {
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

} // namespace rastrel
