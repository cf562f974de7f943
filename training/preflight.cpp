/*
 * Compares the sample size and the training size read from the property table and refuses the run
 * when they differ. Otherwise it adds warnings for a small sample side and for few background
 * images. A refusal is returned alone, without either warning.
 */
#include "training/preflight.h"

#include "catalogue/propertytable.h"

namespace rastrel {

namespace {

// Sides under this warn; a side of exactly 16 does not.
constexpr int kSmallSampleSide = 16;
// Fewer than about three dozen backgrounds seldom hold enough varied negatives for many stages.
constexpr int kFewBackgrounds = 36;

// A side as a number when it is one, so "024" and "24" are the same size; else its text.
QString sideText(const MemTable &properties, int property)
{
    const QString text = propertyValue(properties, property).trimmed();
    bool isNumber = false;
    // Numbers compare by value and anything else by its trimmed text, so " 024 " and "24" match
    // while "24px" and "24" do not.
    const int side = text.toInt(&isNumber);
    return isNumber ? QString::number(side) : text;
}

QString sizeText(const MemTable &properties, int widthProperty, int heightProperty)
{
    return sideText(properties, widthProperty) + QStringLiteral(" x ") + sideText(properties, heightProperty);
}

} // namespace

PreflightFindings checkBeforeTraining(const MemTable &properties, int backgroundImages)
{
    PreflightFindings findings;
    const QString sampleSize = sizeText(properties, kSampleWidthProperty, kSampleHeightProperty);
    const QString trainingSize = sizeText(properties, kTrainingWidthProperty, kTrainingHeightProperty);
    // The sizes are compared as text, so two sides that are not numbers still pass when they are
    // written alike.
    if (sampleSize != trainingSize) {
        findings.refusal = QStringLiteral(
            "The training size %1 (properties 212 and 213) is not the sample size %2 (properties 113 and 114). "
            "The trainer reads samples of the training size only, so it would fail without a cascade. "
            "Set both to the same size and run again.")
                               .arg(trainingSize, sampleSize);
        return findings;
    }
    bool widthIsNumber = false;
    bool heightIsNumber = false;
    const int width = propertyValue(properties, kSampleWidthProperty).trimmed().toInt(&widthIsNumber);
    const int height = propertyValue(properties, kSampleHeightProperty).trimmed().toInt(&heightIsNumber);
    // Both sides must parse as integers. A side that is not a number skips this warning, while a
    // negative one gives it.
    if (widthIsNumber && heightIsNumber && (width < kSmallSampleSide || height < kSmallSampleSide)) {
        findings.warnings << QStringLiteral(
            "Warning: the sample size %1 has a side under %2 pixels. So few pixels hold little detail: expect many "
            "false hits and a cascade that finds only large objects. Detectors are usually trained at 20 to 24 pixels.")
                                 .arg(sampleSize)
                                 .arg(kSmallSampleSide);
    }
    // A count of zero or below warns as well; 35 warns, 36 does not.
    if (backgroundImages < kFewBackgrounds) {
        findings.warnings << QStringLiteral(
            "Warning: only %1 background images. The later stages need negatives the earlier ones still accept, "
            "and so few images may run out of them before all stages are trained. A few dozen varied background "
            "images or more are usual.")
                                 .arg(backgroundImages);
    }
    return findings;
}

} // namespace rastrel
