/*
 * Implements merge-vec. The first positional is the output and the rest are inputs. A folder input
 * is replaced by the files mergeableSampleFiles returns for it. mergeSampleFiles joins all of them
 * and the resulting counts are printed.
 */
#include "tools/cli/commandoptions.h"
#include "tools/cli/commands.h"

#include "base/error.h"
#include "training/samplefiles.h"

#include <QFileInfo>

#include <cstdio>

namespace rastrel::cli {

int runMergeVecCommand(const Invocation &invocation)
{
    CommandOptions options("merge-vec", QStringLiteral("OUTPUT INPUT..."),
        QStringLiteral("Joins sample files into OUTPUT, one header counting every sample. An INPUT folder\n"
                       "stands for its .vec files that hold samples, in name order. OUTPUT is replaced only\n"
                       "when the merge succeeds."));
    // At least two positionals are needed: OUTPUT and one INPUT.
    if (const std::optional<int> done = options.parse(invocation.arguments, 2, -1))
        return *done;
    const QStringList arguments = options.positionalArguments();
    QStringList inputs;
    for (const QString &input : arguments.mid(1)) {
        if (QFileInfo(input).isDir())
            inputs += mergeableSampleFiles(input);
        else
            inputs.append(input);
    }
    try {
        const SampleMergeResult merged = mergeSampleFiles(inputs, arguments.at(0));
        std::printf("Merged %d samples of vector size %d from %d files into %s\n", merged.sampleCount,
            merged.vectorSize, merged.fileCount, qPrintable(arguments.at(0)));
        return 0;
    } catch (const Error &error) {
        options.printError(error.message());
        return 1;
    }
}

} // namespace rastrel::cli
