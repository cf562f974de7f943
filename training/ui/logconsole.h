#pragma once

#include "training/progress.h"

#include <QColor>
#include <QDateTime>
#include <QElapsedTimer>
#include <QObject>
#include <QStringList>

class QPlainTextEdit;
class QTimer;
class QWidget;

namespace rastrel {

class Gauge;
class StatusLine;

// The log console and the four progress gauges: every line a tool prints is appended and moves
// the gauges it names; during a training run the status line shows the elapsed time.
class LogConsole : public QObject
{
    Q_OBJECT

public:
    LogConsole(StatusLine &status, QWidget *parent);

    QPlainTextEdit *console() const { return m_console; }
    // The strip of the four gauges, side by side.
    QWidget *gaugeStrip() const { return m_gaugeStrip; }
    Gauge *sampleGauge() const { return m_sampleGauge; }
    Gauge *positiveGauge() const { return m_positiveGauge; }
    Gauge *negativeGauge() const { return m_negativeGauge; }
    Gauge *stageGauge() const { return m_stageGauge; }
    Gauge *gauge(GaugeId id) const;
    QTimer *elapsedTimer() const { return m_elapsedTimer; }

    // Appends the line and moves the gauges it names; a tool's error line raises its text. Lines
    // reach the text box at most once a frame, in one batch, so a chatty tool costs one repaint a
    // frame rather than one a line. The box follows new lines unless the user has scrolled up.
    void appendLine(const QString &line);
    // Puts the lines still waiting for the next frame into the text box now.
    void flushLines();
    void log(const QString &text);
    void logValue(const QString &text, qint64 value);
    // A maximum of -1 keeps the gauge's maximum.
    void resetGauge(Gauge *gauge, const QColor &colour, int maximum);

    void setProcessStarted(const QDateTime &started) { m_processStarted = started; }
    // Shows the time since the process started in the status line's first panel.
    void showElapsed();

private:
    StatusLine &m_status;
    QPlainTextEdit *m_console;
    QWidget *m_gaugeStrip;
    Gauge *m_sampleGauge;
    Gauge *m_positiveGauge;
    Gauge *m_negativeGauge;
    Gauge *m_stageGauge;
    QTimer *m_elapsedTimer;
    QDateTime m_processStarted;
    static constexpr int kFrameInterval = 16; // milliseconds
    QElapsedTimer m_sinceFlush;
    QTimer *m_flushTimer;
    QStringList m_pendingLines;
    // Whether the text box shows its last line; kept while lines are added.
    bool m_followOutput = true;
};

} // namespace rastrel
