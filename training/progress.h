#pragma once

#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

namespace rastrel {

enum class GaugeId { Sample, Pos, Neg, Total };

struct GaugeUpdate
{
    GaugeId gauge;
    int value;
};

// What one log line means for the gauges.
struct ProgressReading
{
    std::vector<GaugeUpdate> updates; // in the order they apply
    // Set when a training stage line was seen: the stage text left after removing the markers.
    std::optional<QString> stageText;
    // A conversion error met after the updates above; the caller raises it once they are applied.
    std::optional<QString> error;
};

// Recognises the progress lines of the training tools and of sample generation.
ProgressReading readProgressLine(const QString &line);

// "YYYY-MM-DD hh:nn:ss.zzz Processing stage #<stage> / <maximum>"
QString stageStatusText(const QDateTime &now, const QString &stageText, int maximum);

// The elapsed-time display: hours of the day, minutes, seconds; "12:" shows as "00:".
QString elapsedText(qint64 milliseconds);

} // namespace rastrel
