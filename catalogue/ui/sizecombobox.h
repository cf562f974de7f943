#pragma once

#include <QComboBox>
#include <QStringList>

namespace rastrel {

// An editable combo box whose drop-down list is filled by its owner each time it opens.
class SizeComboBox : public QComboBox
{
    Q_OBJECT

public:
    explicit SizeComboBox(QWidget *parent = nullptr);

    // Replaces the list's entries while keeping the text in the edit part.
    void replaceEntries(const QStringList &entries);

    void showPopup() override;

signals:
    // Emitted before the list opens, so that it can be filled first.
    void dropDown();
};

} // namespace rastrel
