/*
 * Builds a title label and colours it through its palette; autoFillBackground is set so the Window
 * colour is painted behind the text.
 */
#include "base/ui/titlelabel.h"

#include <QLabel>

namespace rastrel {

QLabel *makeTitleLabel(const QString &name, const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setAlignment(Qt::AlignCenter);
    label->setFixedHeight(29);
    label->setAutoFillBackground(true);
    QPalette palette = label->palette();
    palette.setColor(QPalette::Window, QColor(0xA6, 0xCA, 0xF0));
    palette.setColor(QPalette::WindowText, Qt::black);
    label->setPalette(palette);
    return label;
}

} // namespace rastrel
