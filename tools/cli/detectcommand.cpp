/*
 * Implements the detect subcommand. It loads the catalogue's cascade list, checks every --cascade
 * name against it, then turns each PATH into images and runs detectWithCascades on each decoded
 * image, printing one tab-separated line per box. A bad path, an image that cannot be decoded or a
 * failing cascade is reported on standard error and the run goes on with the remaining images. Any
 * of these makes the exit code 1.
 */
#include "tools/cli/commandoptions.h"
#include "tools/cli/commands.h"

#include "base/cascadefolder.h"
#include "base/error.h"
#include "base/folderpath.h"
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

const QString kDetectDescription = QStringLiteral(
    "Runs the cascades of the catalogue on images, as the window does when it shows them: every\n"
    "enabled cascade with a trained classifier, in list order. PATH is a .jpg file or a folder,\n"
    "whose images are taken in the image list's order.\n\n"
    "Prints one line per detection: PATH, CASCADE, X, Y, WIDTH, HEIGHT, separated by TABs;\n"
    "each cascade's detections in reading order (top, then left).\n\n"
    "Exit codes: 0 done, 1 an image or a cascade could not be used, 2 wrong arguments or\n"
    "an unknown cascade.");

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
    // Anything that exists but is neither a folder nor a regular file falls through to the "no
    // such file or folder" message.
    if (named.isFile())
        return {path};
    problems << QStringLiteral("cannot read %1: no such file or folder").arg(path);
    return {};
}

} // namespace

int runDetectCommand(const Invocation &invocation)
{
    CommandOptions options("detect", QStringLiteral("PATH..."), kDetectDescription);
    const QCommandLineOption cascadeOption(QStringLiteral("cascade"),
        QStringLiteral("Run only the named cascade, enabled or not; may be repeated."), QStringLiteral("NAME"));
    options.parser().addOption(cascadeOption);
    // At least one PATH is needed, with no upper limit. Any code returned by parse (help, version,
    // wrong arguments) ends the command here.
    if (const std::optional<int> done = options.parse(invocation.arguments, 1, -1))
        return *done;
    const QStringList cascades = options.parser().values(cascadeOption);
    const QStringList paths = options.positionalArguments();
    const auto printError = [&options](const QString &text) { options.printError(text); };

    // The trailing slash lets the folder be joined by plain concatenation, as the message below
    // does with "cascades".
    const QString dataFolder = invocation.dataFolder.endsWith(u'/') ? invocation.dataFolder : invocation.dataFolder + u'/';
    MemTable cascadeList(cascadeListColumns());
    try {
        const QString listFile = CascadeFolder::cascadeListFile(dataFolder);
        // A missing list file leaves the table empty, so every --cascade name is then refused
        // below.
        if (QFileInfo::exists(listFile))
            cascadeList.loadFromBinaryFile(listFile);
    } catch (const std::exception &error) {
        printError(errorText(error));
        // A list file that fails to load gives exit code 2, before any image is read.
        return 2;
    }
    QStringList listed;
    // Each row's cascade name is taken from column 0.
    for (int row = 0; row < cascadeList.rowCount(); ++row)
        listed << cascadeList.text(row, 0);
    // Every name is checked before any detection runs, so a misspelt name exits with 2 and prints
    // no detection lines.
    for (const QString &name : cascades) {
        if (!listed.contains(name)) {
            printError(QStringLiteral("no cascade named '%1' in %2cascades").arg(name, dataFolder));
            return 2;
        }
    }

    bool failed = false;
    // The cache is created once, outside both loops, and passed to every detectWithCascades call.
    ClassifierCache classifiers;
    const CascadeChoice choice{cascades};
    for (const QString &path : paths) {
        QStringList problems;
        const QStringList images = imagesOf(path, problems);
        for (const QString &problem : std::as_const(problems)) {
            printError(problem);
            failed = true;
        }
        for (const QString &imagePath : images) {
            const DecodedImage image = DecodedImage::fromFile(imagePath);
            if (image.isNull()) {
                // The decoder's own refusal text is used when there is one; the generic message
                // only covers an empty refusal.
                printError(image.refusal().isEmpty() ? QStringLiteral("cannot read or decode %1").arg(imagePath)
                                                     : image.refusal());
                failed = true;
                continue;
            }
            try {
                // The first callback has an empty body, so any text passed to it is dropped. The
                // second prints each cascade's boxes as they are reported.
                detectWithCascades(cascadeList, dataFolder, choice, classifiers, image, [](const QString &) {},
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
                // An exception is limited to this image: it is reported and the loop moves on to
                // the next image.
                printError(errorText(error));
                failed = true;
            }
        }
    }
    return failed ? 1 : 0;
}

} // namespace rastrel::cli
