/*
 * Entry point of rastrel-cli. It parses only the global options and the command word, and answers
 * --version, --help and "help" itself. Otherwise it looks up the named command in the table.
 * Before that command runs, the data folder is prepared and the programs are put first on the
 * path. The command then receives the remaining words and the data folder.
 */
#include "base/buildinfo.h"
#include "base/datafolder.h"
#include "base/error.h"
#include "tools/cli/commandoptions.h"
#include "tools/cli/commands.h"

#include <QCoreApplication>
#include <QDir>

#include <cstdio>

namespace {

QString usage(const QCommandLineParser &parser, const rastrel::ProgramFolders &folders)
{
    QString text = parser.helpText();
    // Qt's first help line is replaced by the global usage; the command list and the data folder
    // are added after it.
    text.replace(0, text.indexOf(u'\n'), QStringLiteral("Usage: rastrel-cli [options] COMMAND [ARGUMENTS]"));
    text += QStringLiteral("\nCommands:\n");
    for (const rastrel::cli::Command &command : rastrel::cli::commands())
        text += QStringLiteral("  %1 %2\n").arg(QString::fromLatin1(command.name), -10).arg(QString::fromLatin1(command.summary));
    text += QStringLiteral("\n'rastrel-cli COMMAND --help' tells more about a command.\n\nData folder: %1\n")
                .arg(QDir::toNativeSeparators(folders.data));
    return text;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("rastrel-cli"));
    QCoreApplication::setApplicationVersion(QLatin1String(rastrel::kVersion));
    const rastrel::ProgramFolders folders = rastrel::locateRunningProgramFolders();

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Runs Rastrel's jobs without a window, on the same catalogue and data folder as the window."));
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("Displays this help."));
    parser.addOption(help);
    const QCommandLineOption version = parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("command"), QStringLiteral("The job to run; see the list below."));
    // Everything from the command on belongs to the command's own parser.
    parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsPositionalArguments);
    const bool parsed = parser.parse(QCoreApplication::arguments());
    const QStringList words = parser.positionalArguments();
    // Version and help are answered only when parsing succeeded; otherwise the parse error and the
    // usage go to standard error.
    if (parsed && parser.isSet(version)) {
        std::printf("rastrel-cli %s\n", rastrel::kVersion);
        return 0;
    }
    // The command word "help" behaves exactly like --help.
    if (parsed && (parser.isSet(help) || words.value(0) == u"help")) {
        rastrel::cli::printText(stdout, usage(parser, folders));
        return 0;
    }
    if (!parsed || words.isEmpty()) {
        if (!parsed)
            rastrel::cli::printText(stderr, QStringLiteral("rastrel-cli: %1\n\n").arg(parser.errorText()));
        rastrel::cli::printText(stderr, usage(parser, folders));
        return 2;
    }
    for (const rastrel::cli::Command &command : rastrel::cli::commands()) {
        // Entries without run are never dispatched, so "help" can only be answered above.
        if (command.run && words.first() == QLatin1String(command.name)) {
            try {
                // This preparation happens only once a known command is found, so an unknown
                // command or --help never touches the data folder.
                rastrel::prepareDataFolder(folders);
                rastrel::putProgramsFirstOnPath(folders);
            } catch (const rastrel::Error &error) {
                rastrel::cli::printText(stderr, QStringLiteral("rastrel-cli: %1\n").arg(error.message()));
                return 1;
            }
            // words.mid(1) drops the command word, so each command sees only its own arguments.
            return command.run({words.mid(1), folders.data});
        }
    }
    // An unknown command prints the usage after the error and exits with 2, as wrong arguments do.
    rastrel::cli::printText(stderr, QStringLiteral("rastrel-cli: unknown command '%1'\n\n").arg(words.first()));
    rastrel::cli::printText(stderr, usage(parser, folders));
    return 2;
}
