/*
 * Reads gauge counts out of the training tools' log lines by their marker text, and formats the
 * stage status line and the elapsed time.
 */
#include "training/progress.h"

#include "base/error.h"
#include "base/integertext.h"

namespace rastrel {

namespace {

struct Pattern
{
    QStringView marker;
    QStringView closing; // also removed, for the stage line
    GaugeId gauge;
};

// Tried in order, with at most one applying to a line; the sample marker is checked apart from
// these, so one line can yield two updates.
constexpr Pattern kPatterns[] = {
    {u"===== TRAINING ", u"-stage =====", GaugeId::Total},
    {u"POS current samples: ", u"", GaugeId::Pos},
    {u"NEG current samples: ", u"", GaugeId::Neg},
};

constexpr QStringView kSampleMarker = u"Processing sample #";

// Trims blanks and control characters at both ends.
QString trimmedValue(const QString &text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    // Code points up to 0x20 take in the space as well as tab, CR and LF.
    while (begin < end && text[begin].unicode() <= 0x20)
        ++begin;
    while (end > begin && text[end - 1].unicode() <= 0x20)
        --end;
    return text.mid(begin, end - begin);
}

QString removeFirst(QString text, QStringView piece)
{
    if (piece.isEmpty())
        return text;
    const qsizetype at = text.indexOf(piece);
    if (at >= 0)
        text.remove(at, piece.size());
    return text;
}

} // namespace

ProgressReading readProgressLine(const QString &line)
{
    ProgressReading reading;
    try {
        for (const Pattern &pattern : kPatterns) {
            if (!line.contains(pattern.marker))
                continue;
            // "===== TRAINING 3-stage =====" leaves "3". stageText keeps rest untrimmed, and any
            // text before the marker stays in both rest and stageText.
            const QString rest = removeFirst(removeFirst(line, pattern.marker), pattern.closing);
            reading.updates.push_back({pattern.gauge, toInteger(trimmedValue(rest))});
            // Set only after the number has converted, so a stage line whose number fails leaves
            // stageText unset and sets error instead.
            if (pattern.gauge == GaugeId::Total)
                reading.stageText = rest;
            break;
        }
        const qsizetype sampleAt = line.indexOf(kSampleMarker);
        if (sampleAt >= 0) {
            const QString rest = line.mid(sampleAt + kSampleMarker.size());
            reading.updates.push_back({GaugeId::Sample, toInteger(trimmedValue(rest))});
        }
    } catch (const Error &error) {
        reading.error = error.message();
    }
    return reading;
}

QString stageStatusText(const QDateTime &now, const QString &stageText, int maximum)
{
    return now.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz")) + QStringLiteral(" Processing stage #")
        + stageText + QStringLiteral(" / ") + QString::number(maximum);
}

QString elapsedText(qint64 milliseconds)
{
    // Negative times show as 00:00:00.
    const qint64 seconds = std::max<qint64>(0, milliseconds / 1000);
    const qint64 hours = (seconds / 3600) % 24;
    QString text = QStringLiteral("%1:%2:%3")
                       .arg(hours, 2, 10, QLatin1Char('0'))
                       .arg((seconds / 60) % 60, 2, 10, QLatin1Char('0'))
                       .arg(seconds % 60, 2, 10, QLatin1Char('0'));
    // Hours wrap at 24: 45,000,000 ms is 12:30:00 and shows as 00:30:00.
    if (text.startsWith(QLatin1String("12:")))
        text.replace(0, 2, QStringLiteral("00"));
    return text;
}

} // namespace rastrel
