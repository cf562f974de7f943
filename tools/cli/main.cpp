#include "tools/cli/commands.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstring>

namespace {

void printUsage(std::FILE *stream)
{
    std::fprintf(stream, "Usage: rastrel-cli COMMAND [OPTIONS] [ARGUMENTS]\n\n"
                         "Runs Rastrel's jobs without a window, on the catalogue beside the program.\n\n"
                         "Commands:\n");
    for (const rastrel::cli::Command &command : rastrel::cli::commands())
        std::fprintf(stream, "  %-10s %s\n", command.name, command.summary);
    std::fprintf(stream, "\n'rastrel-cli COMMAND --help' tells more about a command.\n");
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    QCoreApplication::setApplicationVersion(QStringLiteral(RASTREL_VERSION));
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() < 2) {
        printUsage(stderr);
        return 2;
    }
    const QString name = arguments.at(1);
    if (name == u"--version" || name == u"-v") {
        std::printf("rastrel-cli %s\n", RASTREL_VERSION);
        return 0;
    }
    if (name == u"--help" || name == u"-h" || name == u"help") {
        printUsage(stdout);
        return 0;
    }
    for (const rastrel::cli::Command &command : rastrel::cli::commands()) {
        if (command.run && name == QLatin1String(command.name))
            return command.run({arguments.mid(2), QCoreApplication::applicationDirPath()});
    }
    std::fprintf(stderr, "rastrel-cli: unknown command '%s'\n\n", qPrintable(name));
    printUsage(stderr);
    return 2;
}
