#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

namespace rastrel::testdata {

// What a run of rastrel-cli printed and how it ended.
struct CliRun
{
    QString out;
    QString err;
    int exitCode = -1;
};

// Runs the program with the arguments and waits for it; a run past the time limit fails the test.
inline CliRun runCli(const QString &program, const QStringList &arguments, const QString &workingFolder = {},
    int timeLimitSeconds = 60)
{
    QProcess process;
    if (!workingFolder.isEmpty())
        process.setWorkingDirectory(workingFolder);
    process.start(program, arguments);
    EXPECT_TRUE(process.waitForFinished(timeLimitSeconds * 1000));
    return {QString::fromUtf8(process.readAllStandardOutput()), QString::fromUtf8(process.readAllStandardError()),
        process.exitCode()};
}

} // namespace rastrel::testdata
