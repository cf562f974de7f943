#pragma once

#include <QWidget>

class QLineEdit;

namespace rastrel {

// The annotation properties at the top of the right column: the label new boxes get, and the
// label of the selected box.
class AnnotationPanel : public QWidget
{
    Q_OBJECT

public:
    explicit AnnotationPanel(QWidget *parent = nullptr);

    QString labelText() const;
    // Sets the text as the program's own, which is no edit.
    void setLabelText(const QString &text);

signals:
    // The user changed the label text.
    void labelEdited(const QString &text);

private:
    QLineEdit *m_labelBox;
};

} // namespace rastrel
