#pragma once

#include <QCommandLineParser>
#include <QString>
#include <QStringList>

#include <optional>

namespace rastrel::cli {

// One subcommand's command line on QCommandLineParser: its own options and arguments, --help
// and --version, and the usage its help and errors print.
class CommandOptions
{
public:
    // argumentsSyntax is how the usage line shows the positional arguments ("FOLDER",
    // "PATH..."); description follows the usage line in the help.
    CommandOptions(const char *command, const QString &argumentsSyntax, const QString &description);

    QCommandLineParser &parser() { return m_parser; }

    // Parses the subcommand's arguments and checks that there are minimum to maximum
    // positional ones (maximum -1: no limit). Returns the exit code when the command ends here:
    // 0 after printing the help or the version, 2 after printing a wrong argument and the usage.
    std::optional<int> parse(const QStringList &arguments, qsizetype minimum, qsizetype maximum);

    QStringList positionalArguments() const { return m_parser.positionalArguments(); }
    // Prints "rastrel-cli COMMAND: text" on standard error.
    void printError(const QString &text) const;

private:
    QString helpText() const;

    QString m_command;
    QString m_argumentsSyntax;
    QCommandLineParser m_parser;
    QCommandLineOption m_help;
    QCommandLineOption m_version;
};

// Writes text in UTF-8.
void printText(std::FILE *stream, const QString &text);

} // namespace rastrel::cli
