#pragma once

#include <QString>
#include <QStringList>

#include <span>

namespace rastrel::cli {

// What a subcommand gets: its arguments (without the program and subcommand names) and the
// data folder, where the catalogue and the training files live.
struct Invocation
{
    QStringList arguments;
    QString dataFolder;
};

// A subcommand of rastrel-cli. run returns the process exit code; it prints its results on
// standard output and its errors on standard error.
struct Command
{
    const char *name;
    const char *summary;
    int (*run)(const Invocation &invocation);
};

// Every subcommand, in the order the usage lists them. Each subcommand's file defines its entry
// point; this list is the one place that names them all.
std::span<const Command> commands();

int runDetectCommand(const Invocation &invocation);
int runMergeVecCommand(const Invocation &invocation);
int runTrainCommand(const Invocation &invocation);
int runExportCommand(const Invocation &invocation);
int runClampCommand(const Invocation &invocation);
int runEvaluateCommand(const Invocation &invocation);

} // namespace rastrel::cli
