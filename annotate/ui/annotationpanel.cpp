/*
 * A fixed-height panel with a title and one line edit. Its text is the label new boxes get and
 * also shows the selected box's label. Only user edits are passed on as labelEdited:
 * QLineEdit::textEdited fires for typing, not for setText.
 */
#include "annotate/ui/annotationpanel.h"

#include "base/ui/titlelabel.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace rastrel {

AnnotationPanel::AnnotationPanel(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("pnlAnnotation"));
    setFixedHeight(57);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 2);
    layout->setSpacing(2);
    // The starting text is the label new boxes get until the user changes it.
    m_labelBox = new QLineEdit(QStringLiteral("AnnotationLabel"), this);
    m_labelBox->setObjectName(QStringLiteral("edtAnnotation"));
    layout->addWidget(makeTitleLabel(QStringLiteral("Label2"), QStringLiteral("Virtual Annotation Property"), this));
    layout->addWidget(m_labelBox);
    connect(m_labelBox, &QLineEdit::textEdited, this, &AnnotationPanel::labelEdited);
}

QString AnnotationPanel::labelText() const
{
    return m_labelBox->text();
}

void AnnotationPanel::setLabelText(const QString &text)
{
    m_labelBox->setText(text);
}

} // namespace rastrel
