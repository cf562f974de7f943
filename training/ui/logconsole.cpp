#include "training/ui/logconsole.h"

#include "base/error.h"
#include "base/ui/statusline.h"
#include "training/progress.h"
#include "training/ui/gauge.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QPlainTextEdit>
#include <QTimer>

namespace rastrel {

LogConsole::LogConsole(StatusLine &status, QWidget *parent)
    : QObject(parent)
    , m_status(status)
{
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
    for (Gauge *gauge : {m_sampleGauge, m_positiveGauge, m_negativeGauge, m_stageGauge}) {
        layout->addWidget(gauge, 0, column);
        layout->setColumnStretch(column++, 1);
    }

    m_elapsedTimer = new QTimer(this);
    m_elapsedTimer->setObjectName(QStringLiteral("Timer1"));
    m_elapsedTimer->setInterval(1000);
    connect(m_elapsedTimer, &QTimer::timeout, this, &LogConsole::showElapsed);
}

void LogConsole::appendLine(const QString &line)
{
    m_console->appendPlainText(line);
    const ProgressReading reading = readProgressLine(line);
    for (const GaugeUpdate &update : reading.updates) {
        switch (update.gauge) {
        case GaugeId::Sample:
            m_sampleGauge->setProgress(update.value);
            break;
        case GaugeId::Pos:
            m_positiveGauge->setProgress(update.value);
            break;
        case GaugeId::Neg:
            m_negativeGauge->setProgress(update.value);
            break;
        case GaugeId::Total:
            m_stageGauge->setProgress(update.value);
            if (reading.stageText)
                m_status.setStatus(
                    stageStatusText(QDateTime::currentDateTime(), *reading.stageText, m_stageGauge->gaugeMaximum()));
            break;
        }
    }
    if (reading.error)
        throw Error(*reading.error);
    // Pending window events run so the window stays alive while a tool prints; at most once a
    // frame, since repainting after every line of a chatty tool would cost far more than the line.
    if (!m_sinceEvents.isValid() || m_sinceEvents.hasExpired(kEventInterval)) {
        QCoreApplication::processEvents();
        m_sinceEvents.start();
    }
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
