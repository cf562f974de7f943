/*
 * Starts the program. A short-lived core application answers --help and --version first. Then the
 * GUI application and its icon are built, the full command line is checked, and the data folder
 * and PATH are prepared. The main window is created with its new-cascade dialog, it opens the path
 * given or the one already in the path box, and the event loop runs.
 */
#include "app/ui/mainwindow.h"
#include "base/buildinfo.h"
#include "base/datafolder.h"
#include "base/ui/messageboxes.h"
#include "browse/ui/imagebrowser.h"
#include "catalogue/ui/newcascadedialog.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QIcon>

#include <cstdio>

namespace {

// The window's command line: --help and --version are answered before any display is needed.
struct CommandLine
{
    QCommandLineParser parser;
    QCommandLineOption help{{QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("Displays this help.")};
    QCommandLineOption version = parser.addVersionOption();

    CommandLine()
    {
        parser.addOption(help);
        parser.setApplicationDescription(QStringLiteral(
            "Browse JPEG photos, mark labelled boxes, cut samples and train Haar cascades.\n"
            "Opens the folder or the .jpg file given, or the folder the last session left open."));
        parser.addPositionalArgument(QStringLiteral("path"), QStringLiteral("A folder or a .jpg file to open."),
            QStringLiteral("[folder-or-image.jpg]"));
    }
};

void printText(std::FILE *stream, const QString &text)
{
    const QByteArray bytes = text.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stream);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication::setApplicationName(QStringLiteral("rastrel"));
    QCoreApplication::setApplicationVersion(QLatin1String(rastrel::kVersion));
    {
        // A core application answers --help and --version without a display. Qt's own options
        // (-platform, -style) are not known to it, so a parse error waits until the window's
        // application object has taken them out.
        QCoreApplication core(argc, argv);
        CommandLine early;
        early.parser.parse(QCoreApplication::arguments());
        if (early.parser.isSet(early.version)) {
            std::printf("rastrel %s\n", rastrel::kVersion);
            return 0;
        }
        if (early.parser.isSet(early.help)) {
            // Help also names the data folder the running program uses.
            const rastrel::ProgramFolders folders = rastrel::locateRunningProgramFolders();
            printText(stdout, early.parser.helpText() + QStringLiteral("\nData folder: %1\n").arg(QDir::toNativeSeparators(folders.data)));
            return 0;
        }
    }

    // This is created only after the block above has destroyed the core application, since Qt
    // allows one application object at a time.
    QApplication application(argc, argv);
    QGuiApplication::setDesktopFileName(QStringLiteral("org.example.Rastrel"));
    QIcon bundledIcon;
    // The bundled sizes are used when the icon theme has no icon of that name.
    for (int size : {16, 32, 48, 64, 128, 256})
        bundledIcon.addFile(QStringLiteral(":/icons/rastrel-%1.png").arg(size));
    QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("org.example.Rastrel"), bundledIcon));
    CommandLine commandLine;
    // process reports a parse error, such as an unknown option, and ends the program; help and
    // version were already answered above.
    commandLine.parser.process(application);

    rastrel::MessageBoxes messages;
    const rastrel::ProgramFolders folders = rastrel::locateRunningProgramFolders();
    // A failure here is shown, and the window is still built.
    rastrel::guarded(messages, [&folders] {
        rastrel::prepareDataFolder(folders);
        rastrel::putProgramsFirstOnPath(folders);
    });
    rastrel::MainWindow window(folders.data, messages);
    messages.setParent(&window);
    rastrel::NewCascadeDialog newCascade(messages, &window);
    window.setNewCascadeDialog(&newCascade);
    const QStringList paths = commandLine.parser.positionalArguments();
    // Only the first path is used; later ones are ignored.
    if (!paths.isEmpty())
        window.browser().setPathText(paths.first());
    // This runs even with no path given, loading whatever the path box holds.
    rastrel::guarded(messages, [&window] { window.browser().loadPathBoxTarget(); });
    window.show();
    return QApplication::exec();
}
