/*
 * Implements one subcommand's parser. The constructor registers --help and --version. parse runs
 * Qt's parser, answers help and version first, then checks how many positional arguments there are
 * and prints any problem followed by the usage. helpText swaps Qt's first line for a usage that
 * names the subcommand and its argument syntax.
 */
#include "tools/cli/commandoptions.h"

#include "base/buildinfo.h"

#include <cstdio>

namespace rastrel::cli {

CommandOptions::CommandOptions(const char *command, const QString &argumentsSyntax, const QString &description)
    : m_command(QString::fromLatin1(command))
    , m_argumentsSyntax(argumentsSyntax)
    , m_help({QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("Displays this help."))
    , m_version(m_parser.addVersionOption())
{
    m_parser.addOption(m_help);
    m_parser.setApplicationDescription(description);
}

QString CommandOptions::helpText() const
{
    // Qt's help starts with the program's path; the usage names the subcommand instead.
    QString text = m_parser.helpText();
    const qsizetype firstLineEnd = text.indexOf(u'\n');
    text.replace(0, firstLineEnd,
        QStringLiteral("Usage: rastrel-cli %1 [options] %2").arg(m_command, m_argumentsSyntax));
    return text;
}

std::optional<int> CommandOptions::parse(const QStringList &arguments, qsizetype minimum, qsizetype maximum)
{
    // QCommandLineParser takes the first word as the program name, so one is put in front; without
    // it the subcommand's first argument would be lost.
    const bool parsed = m_parser.parse(QStringList{QStringLiteral("rastrel-cli")} + arguments);
    // Help and version are checked before the parse result, so they win over any argument problem.
    if (m_parser.isSet(m_help)) {
        printText(stdout, helpText());
        return 0;
    }
    if (m_parser.isSet(m_version)) {
        std::printf("rastrel-cli %s\n", kVersion);
        return 0;
    }
    QString problem;
    const qsizetype count = m_parser.positionalArguments().size();
    if (!parsed)
        problem = m_parser.errorText();
    else if (count < minimum)
        problem = QStringLiteral("missing arguments");
    else if (maximum >= 0 && count > maximum)
        problem = QStringLiteral("too many arguments");
    if (problem.isEmpty())
        return std::nullopt;
    printError(problem);
    // The usage follows the error after a blank line, all on standard error, and the exit code is
    // 2.
    printText(stderr, u'\n' + helpText());
    return 2;
}

void CommandOptions::printError(const QString &text) const
{
    printText(stderr, QStringLiteral("rastrel-cli %1: %2\n").arg(m_command, text));
}

void printText(std::FILE *stream, const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stream);
}

} // namespace rastrel::cli
