/*
 * Turns a trainer run into one outcome and its sentence. TrainerOutputReader is fed each output
 * line and keeps four things: the last stage begun, the stage count written, the last error line
 * and the last stopping-rule line. outcome() combines these with the exit code and with whether
 * the cascade was written.
 */
#include "training/runoutcome.h"

#include <QRegularExpression>

namespace rastrel {

namespace {

// The trainer's sentence as the end of ours: its first letter lowercased, its final period kept.
QString asClause(QString text)
{
    text = text.trimmed();
    // Lowercased only when the second character is not uppercase, so "Required..." becomes
    // "required..." while an all-caps start such as "HAAR" is kept.
    if (text.size() > 1 && text.at(0).isUpper() && !text.at(1).isUpper())
        text[0] = text.at(0).toLower();
    return text;
}

QString withPeriod(QString text)
{
    if (!text.endsWith(u'.'))
        text += u'.';
    return text;
}

} // namespace

QString RunOutcome::sentence() const
{
    switch (kind) {
    case Kind::Trained:
        return QStringLiteral("Done training procedure.");
    case Kind::GoalReached:
        return withPeriod(QStringLiteral("Training finished after %1 of %2 stages: %3")
                              .arg(stagesTrained)
                              .arg(stagesAsked)
                              .arg(asClause(reason)));
    case Kind::EndedEarly:
        return withPeriod(QStringLiteral("Training ended after %1 of %2 stages: %3")
                              .arg(stagesTrained)
                              .arg(stagesAsked)
                              .arg(asClause(reason)));
    case Kind::Stopped:
        return QStringLiteral("Training stopped by the user.");
    case Kind::Failed:
        // Failed, and any value outside these cases, falls through to the sentence below.
        break;
    }
    return withPeriod(QStringLiteral("Training failed: ") + asClause(reason));
}

void TrainerOutputReader::readLine(const QString &line)
{
    static const QRegularExpression stageBegun(QStringLiteral("===== TRAINING (\\d+)-stage ====="));
    // Anchored at the start of the line, while the stage pattern may match anywhere in it.
    static const QRegularExpression cascadeWritten(QStringLiteral("^Cascade of (\\d+) stages written"));
    if (const QRegularExpressionMatch match = stageBegun.match(line); match.hasMatch()) {
        m_lastStageBegun = match.captured(1).toInt();
        return;
    }
    if (const QRegularExpressionMatch match = cascadeWritten.match(line); match.hasMatch()) {
        m_stagesWritten = match.captured(1).toInt();
        return;
    }
    const QString trimmed = line.trimmed();
    // mid(7) drops the seven characters of "Error: ". A later error line replaces an earlier one,
    // and the same holds for stopping-rule lines.
    if (trimmed.startsWith(QStringLiteral("Error: ")))
        m_errorLine = trimmed.mid(7);
    else if (trimmed.startsWith(QStringLiteral("The required false alarm rate"))
        || trimmed.startsWith(QStringLiteral("The acceptance ratio fell below"))
        || trimmed.startsWith(QStringLiteral("Required leaf false alarm rate achieved")))
        m_stopRuleLine = trimmed;
}

RunOutcome TrainerOutputReader::outcome(int exitCode, bool cascadeWritten, int stagesAsked) const
{
    RunOutcome result;
    result.stagesAsked = stagesAsked;
    // The stage that was begun last is the one that did not finish when the trainer ended early.
    const int stagesFinishedBefore = std::max(0, m_lastStageBegun);
    if (exitCode == 0 && cascadeWritten) {
        if (!m_stopRuleLine.isEmpty()) {
            result.kind = RunOutcome::Kind::GoalReached;
            // A negative m_stagesWritten means no count was read; the stages finished before the
            // last one begun are used then.
            result.stagesTrained = m_stagesWritten >= 0 ? m_stagesWritten : stagesFinishedBefore;
            result.reason = m_stopRuleLine;
        } else {
            result.kind = RunOutcome::Kind::Trained;
            result.stagesTrained = m_stagesWritten >= 0 ? m_stagesWritten : stagesAsked;
            // Ten stages asked and "Cascade of 7 stages written" give EndedEarly with 7 stages
            // trained.
            if (result.stagesTrained < stagesAsked) {
                result.kind = RunOutcome::Kind::EndedEarly;
                result.reason = QStringLiteral("the trainer stopped without saying why");
            }
        }
        return result;
    }
    const QString said = !m_errorLine.isEmpty()
        ? m_errorLine
        : QStringLiteral("the training script ended with exit code %1").arg(exitCode);
    // A non-zero exit after a cascade and at least one finished stage counts as an early end,
    // reporting the error line or the exit code.
    if (exitCode != 0 && cascadeWritten && stagesFinishedBefore > 0) {
        result.kind = RunOutcome::Kind::EndedEarly;
        result.stagesTrained = stagesFinishedBefore;
        result.reason = said;
        return result;
    }
    result.kind = RunOutcome::Kind::Failed;
    result.stagesTrained = stagesFinishedBefore;
    // An exit code of 0 reaches this line only when no cascade was written.
    result.reason = exitCode == 0 ? QStringLiteral("the trainer wrote no cascade.xml") : said;
    return result;
}

} // namespace rastrel
