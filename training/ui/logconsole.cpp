/*
 * Tool lines are queued and written to the text box in batches, at most once a frame. Each line is
 * also parsed for gauge updates, stage status and error text. Two scroll-bar connections track
 * whether the box follows its last line, and flushLines keeps that state across an append. The
 * one-second elapsed timer shows the time since setProcessStarted, so that value should be set
 * before the timer starts.
 */
#include "training/ui/logconsole.h"

#include "base/error.h"
#include "base/ui/statusline.h"
#include "training/progress.h"
#include "training/ui/gauge.h"

#include <QGridLayout>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTimer>

namespace rastrel {

LogConsole::LogConsole(StatusLine &status, QWidget *parent)
    : QObject(parent)
    , m_status(status)
{
    // The text box and gauge strip are children of the parent widget, which owns them and lays
    // them out. This object keeps only pointers to them.
    m_console = new QPlainTextEdit(parent);
    m_console->setObjectName(QStringLiteral("Memo1"));
    m_console->setReadOnly(true);
    m_console->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_console->setPlainText(QStringLiteral("<< Log console window >>"));

    m_gaugeStrip = new QWidget(parent);
    m_gaugeStrip->setObjectName(QStringLiteral("GridPanel1"));
    m_gaugeStrip->setFixedHeight(31);
    auto *layout = new QGridLayout(m_gaugeStrip);
    layout->setContentsMargins(2, 3, 2, 3);
    layout->setSpacing(4);
    m_sampleGauge = new Gauge(QStringLiteral("gSample"), QStringLiteral("Samples creation Progress"), m_gaugeStrip);
    m_positiveGauge = new Gauge(QStringLiteral("gPos"), QStringLiteral("Positive images progress"), m_gaugeStrip);
    m_negativeGauge = new Gauge(QStringLiteral("gNeg"), QStringLiteral("Negative image progress"), m_gaugeStrip);
    m_stageGauge = new Gauge(QStringLiteral("gTotal"), QStringLiteral("Training stages progress..."), m_gaugeStrip);
    int column = 0;
    // The four gauges take columns 0 to 3 in this order, and equal stretch gives each the same
    // width.
    for (Gauge *gauge : {m_sampleGauge, m_positiveGauge, m_negativeGauge, m_stageGauge}) {
        layout->addWidget(gauge, 0, column);
        layout->setColumnStretch(column++, 1);
    }

    m_elapsedTimer = new QTimer(this);
    m_elapsedTimer->setObjectName(QStringLiteral("Timer1"));
    m_elapsedTimer->setInterval(1000);
    connect(m_elapsedTimer, &QTimer::timeout, this, &LogConsole::showElapsed);

    m_flushTimer = new QTimer(this);
    // The timer is single-shot and is armed once per batch. flushLines stops it, so a batch is
    // never written twice.
    m_flushTimer->setSingleShot(true);
    m_flushTimer->setInterval(kFrameInterval);
    connect(m_flushTimer, &QTimer::timeout, this, &LogConsole::flushLines);
    // Following ends when the user scrolls away from the last line and starts again when they
    // scroll back to it; a longer text, or a long line that brings the horizontal scroll bar,
    // moves a following view down with it.
    QScrollBar *vertical = m_console->verticalScrollBar();
    connect(vertical, &QScrollBar::valueChanged, this,
        [this, vertical](int value) { m_followOutput = value >= vertical->maximum(); });
    connect(vertical, &QScrollBar::rangeChanged, this, [this, vertical](int, int maximum) {
        if (m_followOutput)
            vertical->setValue(maximum);
    });
}

void LogConsole::appendLine(const QString &line)
{
    m_pendingLines.append(line);
    // The first line ever (the clock is not yet valid) is written at once, as is any line more
    // than 16 ms after the last flush. For example, with lines at 0, 5 and 10 ms, the first is
    // written at once, and the other two wait for the timer armed at 5 ms to fire at 21 ms.
    if (!m_sinceFlush.isValid() || m_sinceFlush.hasExpired(kFrameInterval))
        flushLines();
    else if (!m_flushTimer->isActive())
        m_flushTimer->start();
    // The line is queued before it is parsed, so a line that raises its error still reaches the
    // text box.
    const ProgressReading reading = readProgressLine(line);
    for (const GaugeUpdate &update : reading.updates) {
        gauge(update.gauge)->setProgress(update.value);
        // The stage gauge's maximum is the total passed to stageStatusText.
        if (update.gauge == GaugeId::Total && reading.stageText)
            m_status.setStatus(
                stageStatusText(QDateTime::currentDateTime(), *reading.stageText, m_stageGauge->gaugeMaximum()));
    }
    if (reading.error)
        throw Error(*reading.error);
}

Gauge *LogConsole::gauge(GaugeId id) const
{
    switch (id) {
    case GaugeId::Sample:
        return m_sampleGauge;
    case GaugeId::Pos:
        return m_positiveGauge;
    case GaugeId::Neg:
        return m_negativeGauge;
    case GaugeId::Total:
        // Total, and any value outside the listed cases, returns the stage gauge.
        break;
    }
    return m_stageGauge;
}

void LogConsole::flushLines()
{
    m_flushTimer->stop();
    // The frame clock restarts even when nothing is pending, so the next line after an idle flush
    // waits for the timer.
    m_sinceFlush.start();
    if (m_pendingLines.isEmpty())
        return;
    // Appending can fire valueChanged below the new maximum, which would clear m_followOutput. The
    // state from before the append is applied and then restored.
    const bool follow = m_followOutput;
    m_console->appendPlainText(m_pendingLines.join(u'\n'));
    m_pendingLines.clear();
    QScrollBar *vertical = m_console->verticalScrollBar();
    if (follow)
        vertical->setValue(vertical->maximum());
    m_followOutput = follow;
}

void LogConsole::log(const QString &text)
{
    appendLine(QStringLiteral("Log: ") + text);
}

void LogConsole::logValue(const QString &text, qint64 value)
{
    appendLine(text + QString::number(value));
}

void LogConsole::resetGauge(Gauge *gauge, const QColor &colour, int maximum)
{
    // Only -1 keeps the maximum. Any other negative value is refused by setGaugeMaximum with an
    // Error.
    if (maximum != -1)
        gauge->setGaugeMaximum(maximum);
    gauge->setProgress(0);
    gauge->setBarColor(colour);
}

void LogConsole::showElapsed()
{
    m_status.setElapsed(elapsedText(m_processStarted.msecsTo(QDateTime::currentDateTime())));
}

} // namespace rastrel
