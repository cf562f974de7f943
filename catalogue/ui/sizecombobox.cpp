#include "catalogue/ui/sizecombobox.h"

#include <QLineEdit>

namespace rastrel {

SizeComboBox::SizeComboBox(QWidget *parent)
    : QComboBox(parent)
{
    setEditable(true);
    // The text is the user's alone: no entry is added on Enter and nothing is completed inline.
    setInsertPolicy(QComboBox::NoInsert);
    setCompleter(nullptr);
}

void SizeComboBox::replaceEntries(const QStringList &entries)
{
    // Emptying and refilling the list moves the current entry, which rewrites the edit text.
    const QString text = currentText();
    clear();
    addItems(entries);
    setCurrentIndex(findText(text));
    setEditText(text);
}

void SizeComboBox::showPopup()
{
    emit dropDown();
    QComboBox::showPopup();
}

} // namespace rastrel
