#pragma once

#include <QStatusBar>

class QLabel;

namespace rastrel {

// The status bar with its two panels: the elapsed time of a training run on the left, the latest
// progress text on the right. While a training run holds the line, the pointer readout and the
// notes of background jobs leave the run's messages in place.
class StatusLine : public QStatusBar
{
    Q_OBJECT

public:
    explicit StatusLine(QWidget *parent = nullptr);

    void setStatus(const QString &text);
    // A pointer readout or a background job's note; dropped while a training run holds the line.
    void showReadout(const QString &text);
    void setElapsed(const QString &text);
    QString panelText(int panel) const;

    void setHeldByRun(bool held) { m_heldByRun = held; }
    bool isHeldByRun() const { return m_heldByRun; }

private:
    QLabel *m_panels[2];
    bool m_heldByRun = false;
};

} // namespace rastrel
