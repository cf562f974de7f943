#pragma once

#include <QString>
#include <QStringList>

namespace rastrel {

class MemTable;

// What the checks before a training run found.
struct PreflightFindings
{
    // Why the run cannot go on; empty when it can.
    QString refusal;
    // Sentences saying what to expect from a run that goes on.
    QStringList warnings;
};

// The checks made before any tool runs: the training size (properties 212 and 213) must be the
// sample size (113 and 114), or the trainer fails late, without a cascade; a sample side under 16
// pixels or fewer than a few dozen background images only warn.
PreflightFindings checkBeforeTraining(const MemTable &properties, int backgroundImages);

} // namespace rastrel
