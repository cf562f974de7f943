#include "tools/cli/commands.h"

#include "base/error.h"
#include "training/samplefiles.h"

#include <QFileInfo>

#include <cstdio>

namespace rastrel::cli {

int runMergeVecCommand(const Invocation &invocation)
{
    const QStringList &arguments = invocation.arguments;
    if (arguments.contains(QStringLiteral("--help")) || arguments.contains(QStringLiteral("-h"))) {
        std::printf("Usage: rastrel-cli merge-vec OUTPUT INPUT...\n\n"
                    "Joins sample files into OUTPUT, one header counting every sample. An INPUT folder\n"
                    "stands for its .vec files that hold samples, in name order. OUTPUT is replaced only\n"
                    "when the merge succeeds.\n");
        return 0;
    }
    if (arguments.size() < 2) {
        std::fprintf(stderr, "Usage: rastrel-cli merge-vec OUTPUT INPUT...\n");
        return 2;
    }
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
        std::fprintf(stderr, "rastrel-cli merge-vec: %s\n", qPrintable(error.message()));
        return 1;
    }
}

} // namespace rastrel::cli
