/*
 * Implements the evaluate subcommand. It validates --iou, checks the cascade against the
 * catalogue's list and requires its classifier file and the folder. It then evaluates every image
 * that has a box file through startEvaluation, waits for all results and summarizes them. The
 * summary gives totals and a table over minimum neighbours, optionally preceded by one row per
 * image. Problems with single images go to standard error after the summary and make the exit code
 * 1.
 */
#include "tools/cli/commandoptions.h"
#include "tools/cli/commands.h"

#include "base/cascadefolder.h"
#include "base/error.h"
#include "catalogue/cascadenames.h"
#include "catalogue/memtable.h"
#include "catalogue/tablecolumns.h"
#include "detect/evaluation.h"

#include <QFileInfo>

#include <cstdio>

namespace rastrel::cli {

namespace {

const QString kEvaluateDescription = QStringLiteral(
    "Scores a trained cascade against the boxes labelled with its name in the box files of\n"
    "FOLDER (the working folder when not given). Every image with a box file counts. Detection\n"
    "runs as in the window (scale step 1.1, 3 neighbours, Canny pruning, smallest window 8 x 8);\n"
    "a detection finds a box when their intersection over union reaches OVERLAP, each box found\n"
    "at most once. Prints hits, false hits, misses, precision, recall and F1, and the same for\n"
    "minimum neighbours 0 to 10.\n\n"
    "Exit codes: 0 scored, 1 an input could not be read (named on standard error), 2 wrong\n"
    "arguments or an unknown cascade.");

// Always three decimals; for example, 2/3 prints as 0.667.
QString fraction(double value)
{
    return QString::number(value, 'f', 3);
}

void printSummary(const QString &cascade, const CascadeEvaluation &score, const EvaluationSettings &settings)
{
    const DetectionCounts &total = score.total;
    QString text;
    text += QStringLiteral("Cascade: %1\n").arg(cascade);
    // The scored count is the image count minus the problem count; for example, 12 images with 2
    // problems print 10.
    text += QStringLiteral("Images scored: %1 (%2 without a box file left out)\n")
                .arg(score.images.size() - score.problems.size())
                .arg(score.imagesWithoutBoxFile);
    text += QStringLiteral("Truth boxes: %1\n").arg(total.truth());
    text += QStringLiteral("Hits: %1\nFalse hits: %2\nMisses: %3\n").arg(total.hits).arg(total.falseHits).arg(total.misses);
    text += QStringLiteral("Precision: %1\nRecall: %2\nF1: %3\n")
                .arg(fraction(total.precision()), fraction(total.recall()), fraction(total.f1()));
    text += QStringLiteral("\nMinimum neighbours at intersection over union %1:\n").arg(settings.minimumOverlap);
    text += QStringLiteral("neighbours\thits\tfalse\tmisses\tprecision\trecall\tF1\n");
    // Each row's index is printed as its minimum-neighbours value, and the row equal to
    // kDetectionMinNeighbours gets the " (used)" mark.
    for (size_t setting = 0; setting < score.sweep.size(); ++setting) {
        const DetectionCounts &counts = score.sweep[setting];
        text += QStringLiteral("%1%2\t%3\t%4\t%5\t%6\t%7\t%8\n")
                    .arg(setting)
                    .arg(int(setting) == kDetectionMinNeighbours ? QStringLiteral(" (used)") : QString())
                    .arg(counts.hits)
                    .arg(counts.falseHits)
                    .arg(counts.misses)
                    .arg(fraction(counts.precision()), fraction(counts.recall()), fraction(counts.f1()));
    }
    printText(stdout, text);
}

} // namespace

int runEvaluateCommand(const Invocation &invocation)
{
    CommandOptions options("evaluate", QStringLiteral("CASCADE [FOLDER]"), kEvaluateDescription);
    const QCommandLineOption overlapOption(QStringLiteral("iou"),
        QStringLiteral("The overlap a hit needs, above 0 and at most 1 (default 0.5)."), QStringLiteral("OVERLAP"));
    const QCommandLineOption perImageOption(QStringLiteral("per-image"),
        QStringLiteral("First print one TAB-separated row per image: PATH, TRUTH, HITS, FALSE, MISSES."));
    options.parser().addOption(overlapOption);
    options.parser().addOption(perImageOption);
    // One or two positionals: CASCADE and an optional FOLDER.
    if (const std::optional<int> done = options.parse(invocation.arguments, 1, 2))
        return *done;
    const auto printError = [&options](const QString &text) { options.printError(text); };
    EvaluationSettings settings;
    if (options.parser().isSet(overlapOption)) {
        const QString overlapText = options.parser().value(overlapOption);
        bool isNumber = false;
        settings.minimumOverlap = overlapText.toDouble(&isNumber);
        // The range test is written negated so that a value failing both comparisons, NaN
        // included, is refused too. For example, 0 and 1.5 are refused while 1 is accepted.
        if (!isNumber || !(settings.minimumOverlap > 0 && settings.minimumOverlap <= 1)) {
            printError(QStringLiteral("--iou needs a number above 0 and at most 1, not '%1'").arg(overlapText));
            return 2;
        }
    }
    const bool perImage = options.parser().isSet(perImageOption);
    const QStringList positional = options.positionalArguments();
    const QString cascade = positional[0];
    // Without FOLDER, the current working folder "." is scored.
    const QString folder = positional.value(1, QStringLiteral("."));

    const QString dataFolder = invocation.dataFolder.endsWith(u'/') ? invocation.dataFolder : invocation.dataFolder + u'/';
    MemTable cascadeList(cascadeListColumns());
    const QString listFile = CascadeFolder::cascadeListFile(dataFolder);
    try {
        if (QFileInfo::exists(listFile))
            cascadeList.loadFromBinaryFile(listFile);
    } catch (const std::exception &error) {
        printError(errorText(error));
        // Here an unreadable list file counts as an input failure, exit code 1, not as wrong
        // arguments.
        return 1;
    }
    bool listed = false;
    for (int row = 0; row < cascadeList.rowCount(); ++row)
        listed = listed || cascadeList.text(row, 0) == cascade;
    // A listed name that folderNameProblem refuses is treated as unknown, so it never becomes part
    // of the classifier path.
    if (!listed || !folderNameProblem(cascade).isEmpty()) {
        printError(QStringLiteral("no cascade named '%1' in %2cascades").arg(cascade, dataFolder));
        return 2;
    }
    const QString cascadeFile = CascadeFolder(dataFolder, cascade).classifierFile();
    // Being listed is not enough: without the classifier file the cascade counts as untrained, and
    // the exit code is 1.
    if (!QFileInfo(cascadeFile).isFile()) {
        printError(QStringLiteral("the cascade '%1' is not trained: %2 does not exist").arg(cascade, cascadeFile));
        return 1;
    }
    if (!QFileInfo(folder).isDir()) {
        printError(QStringLiteral("no such folder: %1").arg(folder));
        return 1;
    }

    try {
        const EvaluationInputs inputs = evaluationInputs(folder);
        auto evaluator = std::make_shared<const CascadeEvaluator>(cascadeFile, cascade, settings);
        QFuture<ImageEvaluation> running = startEvaluation(evaluator, inputs.images);
        // results() waits until every image's evaluation has finished, so the summary sees all of
        // them.
        const QList<ImageEvaluation> results = running.results();
        // Images without a box file are not evaluated; their count from the inputs only reaches
        // the summary line.
        const CascadeEvaluation score = summarizeEvaluation({results.begin(), results.end()}, inputs.imagesWithoutBoxFile);
        if (perImage) {
            QString rows = QStringLiteral("path\ttruth\thits\tfalse\tmisses\n");
            for (const ImageEvaluation &image : score.images) {
                // Images with a problem are left out of these rows; their messages go to standard
                // error after the summary.
                if (image.problem.isEmpty())
                    rows += QStringLiteral("%1\t%2\t%3\t%4\t%5\n")
                                .arg(image.imagePath)
                                .arg(image.counts.truth())
                                .arg(image.counts.hits)
                                .arg(image.counts.falseHits)
                                .arg(image.counts.misses);
            }
            // A blank line separates the per-image rows from the summary.
            printText(stdout, rows + u'\n');
        }
        printSummary(cascade, score, settings);
        for (const QString &problem : score.problems)
            printError(problem);
        // Any problem makes the exit code 1, even though the summary has already been printed.
        return score.problems.isEmpty() ? 0 : 1;
    } catch (const std::exception &error) {
        printError(errorText(error));
        return 1;
    }
}

} // namespace rastrel::cli
