#pragma once

#include <QWidget>

class QLineEdit;

namespace rastrel {

// The annotation properties at the top of the right column: the label new boxes get.
class AnnotationPanel : public QWidget
{
    Q_OBJECT

public:
    explicit AnnotationPanel(QWidget *parent = nullptr);

    QString labelText() const;
    void setLabelText(const QString &text);

private:
    QLineEdit *m_labelBox;
};

} // namespace rastrel
