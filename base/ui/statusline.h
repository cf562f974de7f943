#pragma once

#include <QStatusBar>

class QLabel;

namespace rastrel {

// The status bar with its two panels: the elapsed time of a training run on the left, the latest
// progress text on the right.
class StatusLine : public QStatusBar
{
    Q_OBJECT

public:
    explicit StatusLine(QWidget *parent = nullptr);

    // Shows the text and lets pending window events run, so it is seen during long operations.
    void setStatus(const QString &text);
    void setElapsed(const QString &text);
    QString panelText(int panel) const;

private:
    QLabel *m_panels[2];
};

} // namespace rastrel
