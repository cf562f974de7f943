#pragma once

#include <QDialog>

class QContextMenuEvent;
class QKeyEvent;
class QLineEdit;
class QPushButton;

namespace rastrel {

class Messages;
class SizeComboBox;

// Asks for the name, width and height of a new cascade. Created once and reused: the caller
// calls reset, shows it modally and reads the three texts back. It checks nothing itself; the
// two sizes mirror each other while typed, and each size box lists the divisors and multiples
// of the other size.
class NewCascadeDialog : public QDialog
{
    Q_OBJECT

public:
    // messages shows the conversion error when a list opens while the other size is no number.
    explicit NewCascadeDialog(Messages &messages, QWidget *parent = nullptr);

    void reset(const QString &name);

    QString cascadeName() const;
    QString widthText() const;
    QString heightText() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Fills box's list from the other size's text; when that is no number, shows the
    // conversion error, keeps the list and returns false.
    bool fillSizeList(SizeComboBox *box, const QString &otherSizeText);
    void widthListOpening();
    void heightListOpening();
    void widthEdited();
    void heightEdited();
    bool widthBoxRefusesKey(const QKeyEvent *event) const;
    void showWidthContextMenu(const QContextMenuEvent *event);

    Messages &m_messages;
    QLineEdit *m_nameBox = nullptr;
    SizeComboBox *m_widthBox = nullptr;
    SizeComboBox *m_heightBox = nullptr;
    QPushButton *m_cancelButton = nullptr;
    QPushButton *m_okButton = nullptr;
    // Set when the height list opens, cleared by a key typed into the height box; while set, a
    // height picked or edited is not copied to the width.
    bool m_heightListOpened = false;
};

} // namespace rastrel
