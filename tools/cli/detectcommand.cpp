#include "tools/cli/commands.h"

#include "base/error.h"
#include "browse/filelist.h"
#include "catalogue/memtable.h"
#include "catalogue/tablecolumns.h"
#include "detect/cascadewalk.h"
#include "detect/classifiercache.h"
#include "detect/picture.h"

#include <QFileInfo>

#include <cstdio>

namespace rastrel::cli {

namespace {

void printDetectUsage(std::FILE *stream)
{
    std::fprintf(stream,
        "Usage: rastrel-cli detect [--cascade NAME]... PATH...\n\n"
        "Runs the cascades of the catalogue beside the program on images, as the window does when\n"
        "it shows them: every enabled cascade with a trained classifier, in list order. PATH is a\n"
        ".jpg file or a folder, whose images are taken in the image list's order.\n\n"
        "Prints one line per detection: PATH, CASCADE, X, Y, WIDTH, HEIGHT, separated by TABs;\n"
        "each cascade's detections in reading order (top, then left).\n\n"
        "Options:\n"
        "  --cascade NAME  run only the named cascade, enabled or not; may be repeated\n"
        "  --help          show this help\n"
        "  --version       show the version\n\n"
        "Exit codes: 0 done, 1 an image or a cascade could not be used, 2 wrong arguments or\n"
        "an unknown cascade.\n");
}

void printText(std::FILE *stream, const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stream);
}

void printError(const QString &text)
{
    printText(stderr, QStringLiteral("rastrel-cli detect: ") + text + u'\n');
}

struct DetectArguments
{
    QStringList cascades;
    QStringList paths;
};

// The images a path stands for; problems holds a message for a path that is neither file nor
// folder, and one for each image of a folder whose name no text can open.
QStringList imagesOf(const QString &path, QStringList &problems)
{
    const QFileInfo named(path);
    if (named.isDir()) {
        QStringList unopenable;
        QStringList images;
        for (const QString &entry : listJpegFiles(path, &unopenable))
            images << pathInFolder(path, entry);
        for (const QString &entry : std::as_const(unopenable))
            problems << unopenableImageMessage(pathInFolder(path, entry));
        return images;
    }
    if (named.isFile())
        return {path};
    problems << QStringLiteral("cannot read %1: no such file or folder").arg(path);
    return {};
}

} // namespace

int runDetectCommand(const Invocation &invocation)
{
    DetectArguments arguments;
    bool optionsEnded = false;
    for (qsizetype i = 0; i < invocation.arguments.size(); ++i) {
        const QString &argument = invocation.arguments[i];
        if (optionsEnded || !argument.startsWith(u'-') || argument == u"-") {
            arguments.paths << argument;
        } else if (argument == u"--") {
            optionsEnded = true;
        } else if (argument == u"--help" || argument == u"-h") {
            printDetectUsage(stdout);
            return 0;
        } else if (argument == u"--version") {
            std::printf("rastrel-cli %s\n", RASTREL_VERSION);
            return 0;
        } else if (argument == u"--cascade" && i + 1 < invocation.arguments.size()) {
            arguments.cascades << invocation.arguments[++i];
        } else if (argument.startsWith(QStringLiteral("--cascade="))) {
            arguments.cascades << argument.mid(10);
        } else {
            printError(QStringLiteral("unknown option or missing value: %1").arg(argument));
            printDetectUsage(stderr);
            return 2;
        }
    }
    if (arguments.paths.isEmpty()) {
        printError(QStringLiteral("no image or folder given"));
        printDetectUsage(stderr);
        return 2;
    }

    const QString exeFolder = invocation.exeFolder.endsWith(u'/') ? invocation.exeFolder : invocation.exeFolder + u'/';
    MemTable cascadeList(cascadeListColumns());
    try {
        const QString listFile = exeFolder + QStringLiteral("cascades/cascadelist.dat");
        if (QFileInfo::exists(listFile))
            cascadeList.loadFromBinaryFile(listFile);
    } catch (const std::exception &error) {
        printError(errorText(error));
        return 2;
    }
    QStringList listed;
    for (int row = 0; row < cascadeList.rowCount(); ++row)
        listed << cascadeList.text(row, 0);
    for (const QString &name : arguments.cascades) {
        if (!listed.contains(name)) {
            printError(QStringLiteral("no cascade named '%1' in %2cascades").arg(name, exeFolder));
            return 2;
        }
    }

    bool failed = false;
    ClassifierCache classifiers;
    const CascadeChoice choice{arguments.cascades};
    for (const QString &path : arguments.paths) {
        QStringList problems;
        const QStringList images = imagesOf(path, problems);
        for (const QString &problem : std::as_const(problems)) {
            printError(problem);
            failed = true;
        }
        for (const QString &imagePath : images) {
            const DecodedImage image = DecodedImage::fromFile(imagePath);
            if (image.isNull()) {
                printError(image.refusal().isEmpty() ? QStringLiteral("cannot read or decode %1").arg(imagePath)
                                                     : image.refusal());
                failed = true;
                continue;
            }
            try {
                detectWithCascades(cascadeList, exeFolder, choice, classifiers, image, [](const QString &) {},
                    [&](const CascadeDetections &found) {
                        for (const ImageRect &box : found.boxes)
                            printText(stdout, QStringLiteral("%1\t%2\t%3\t%4\t%5\t%6\n")
                                                  .arg(imagePath, found.cascadeName)
                                                  .arg(box.left)
                                                  .arg(box.top)
                                                  .arg(box.width())
                                                  .arg(box.height()));
                    });
            } catch (const std::exception &error) {
                printError(errorText(error));
                failed = true;
            }
        }
    }
    return failed ? 1 : 0;
}

} // namespace rastrel::cli
