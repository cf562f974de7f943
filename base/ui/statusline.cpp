/*
 * Builds a status bar of two labels and routes text to them: panel 0 takes the elapsed time and
 * panel 1 takes both run status and readouts. Only showReadout checks the held flag, so setStatus
 * always overwrites panel 1 whoever holds the line.
 */
#include "base/ui/statusline.h"

#include <QLabel>

namespace rastrel {

StatusLine::StatusLine(QWidget *parent)
    : QStatusBar(parent)
{
    setObjectName(QStringLiteral("StatusBar1"));
    setSizeGripEnabled(false);
    setFixedHeight(19);
    const int panelWidths[2] = {60, 50};
    // The index of each label is also its stretch factor in addWidget, so panel 0 gets 0 and panel
    // 1 gets 1.
    for (int panel = 0; panel < 2; ++panel) {
        m_panels[panel] = new QLabel(this);
        m_panels[panel]->setObjectName(QStringLiteral("StatusPanel%1").arg(panel));
        m_panels[panel]->setMinimumWidth(panelWidths[panel]);
        addWidget(m_panels[panel], panel);
    }
}

void StatusLine::setStatus(const QString &text)
{
    m_panels[1]->setText(text);
}

void StatusLine::showReadout(const QString &text)
{
    if (!m_heldByRun)
        m_panels[1]->setText(text);
}

void StatusLine::setElapsed(const QString &text)
{
    m_panels[0]->setText(text);
}

// The panel must be 0 or 1, the only two labels the constructor creates.
QString StatusLine::panelText(int panel) const
{
    return m_panels[panel]->text();
}

} // namespace rastrel
