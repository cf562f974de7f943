#pragma once

#include "tools/cli/commands.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace rastrel::cli {

// What a job over an image folder is given: the folder and its images in list order.
struct ImageFolder
{
    QString path;
    QStringList images;
};

// Runs a job on the one FOLDER argument: the help for --help (exit 0), the usage for wrong
// arguments (exit 2), an error on standard error (exit 1). Images whose names are not valid UTF-8
// cannot be opened by name: each is reported on standard error, the job runs on the others and
// the exit code is 1; otherwise 0.
int runFolderJob(const Invocation &invocation, const char *name, const char *description,
    const std::function<void(const ImageFolder &)> &job);

// The cascade colour list ("name=colour" lines, in list order) of the catalogue in dataFolder.
QStringList cascadeColorLines(const QString &dataFolder);

// Prints one path on standard output.
void printPath(const QString &path);

} // namespace rastrel::cli
